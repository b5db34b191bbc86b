#pragma once

#include <QTimer>
#include <QWidget>

#include <chrono>

namespace platform::widgets {
class Button;
class TextField;
} // namespace platform::widgets

namespace nestara {

// The code sent by SMS: one field that takes Latin, Persian or Arabic-Indic digits (or a whole
// pasted message, from which it keeps the code), a resend button that counts down until the
// service allows another code, and a way back to the number.
class CodeEntry : public QWidget {
    Q_OBJECT
public:
    explicit CodeEntry(QWidget *parent = nullptr);

    // The code of `length` digits in `typed`, in Latin digits: the digits typed, at most `length`
    // of them, or, when `typed` holds more than digits (a pasted message), its last run of exactly
    // `length` digits.
    static QString codeIn(const QString &typed, int length);

    // Empties the field for a new code and counts down to when another may be asked for.
    void expect(int length, std::chrono::seconds resendAfter);
    QString code() const { return _code; }
    int length() const { return _length; }
    bool isComplete() const { return _code.size() == _length; }
    // While a request runs, neither another code nor the number can be asked for.
    void setBusy(bool busy);
    int secondsUntilResend() const;
    void focusCode();
    // Selects the code, so the next digits typed replace a refused one.
    void selectCode();

    platform::widgets::TextField *field() const { return _field; }
    platform::widgets::Button *resendButton() const { return _resend; }
    platform::widgets::Button *changeNumberButton() const { return _changeNumber; }

signals:
    // The last digit was typed or pasted, or Return pressed.
    void completed();
    void submitted();
    void resendRequested();
    void changeNumberRequested();

private:
    void takeTyped(const QString &typed);
    void refreshResend();

    platform::widgets::TextField *_field;
    platform::widgets::Button *_resend;
    platform::widgets::Button *_changeNumber;
    QTimer _tick;
    std::chrono::steady_clock::time_point _resendAt;
    QString _code;
    int _length = 6;
    bool _busy = false;
};

} // namespace nestara
