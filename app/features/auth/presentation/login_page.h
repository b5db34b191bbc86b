#pragma once

#include "app/core/page/page.h"

namespace platform::widgets {
class Button;
class Text;
class TextField;
} // namespace platform::widgets

namespace nestara {

// Sign-in by mobile number: normalises and checks the number, signs in, then opens onboarding for
// a new user and home otherwise.
class LoginPage : public Page {
    Q_OBJECT
public:
    static const QString kPhonePattern;
    static const QString kFormatError;

    explicit LoginPage(const PageContext &context, QWidget *parent = nullptr);

    // Surrounding space removed, Persian digits made Latin. Other digits are left as they are.
    static QString normalisedPhone(const QString &typed);
    static bool isValidPhone(const QString &normalised);

    bool isBusy() const { return _signIn->isRunning(); }
    QString errorText() const { return _error; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *signInCard();
    QWidget *privacyNote();
    QCoro::Task<> signIn(ActionScope &scope);
    void setError(const QString &error);

    platform::widgets::TextField *_phone;
    platform::widgets::Button *_button;
    platform::widgets::Text *_errorLabel;
    QWidget *_themeButton;
    Action *_signIn;
    QString _error;
};

} // namespace nestara
