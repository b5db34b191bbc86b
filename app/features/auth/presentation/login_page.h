#pragma once

#include "platform/state/container.h"

#include <qcoro/qcorotask.h>

#include <QWidget>

namespace platform::widgets {
class Button;
class Text;
class TextField;
} // namespace platform::widgets

namespace nestara {

// Sign-in by mobile number: normalises and checks the number, signs in, then opens onboarding for
// a new user and home otherwise.
class LoginPage : public QWidget {
    Q_OBJECT
public:
    static const QString kPhonePattern;
    static const QString kFormatError;

    explicit LoginPage(platform::state::Container &container, QWidget *parent = nullptr);

    // Surrounding space removed, Persian digits made Latin. Other digits are left as they are.
    static QString normalisedPhone(const QString &typed);
    static bool isValidPhone(const QString &normalised);

    bool isBusy() const { return _busy; }
    QString errorText() const { return _error; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> _login();
    void setBusy(bool busy);
    void setError(const QString &error);

    platform::state::Container &_container;
    platform::widgets::TextField *_phone;
    platform::widgets::Button *_button;
    platform::widgets::Text *_errorLabel;
    QWidget *_themeButton;
    bool _busy = false;
    QString _error;
};

} // namespace nestara
