#pragma once

#include "app/core/page/page.h"

namespace platform::widgets {
class Button;
class Text;
class TextField;
} // namespace platform::widgets

namespace nestara {

class CodeEntry;
struct CodeChallenge;

// Sign-in by mobile number: normalises and checks the number and sends it; when the service asks
// for proof, takes the code it sent by SMS. Then opens onboarding for a new user and home
// otherwise.
class LoginPage : public Page {
    Q_OBJECT
public:
    static const QString kPhonePattern;
    static const QString kFormatError;

    explicit LoginPage(const PageContext &context, QWidget *parent = nullptr);

    // Surrounding space removed, Persian digits made Latin. Other digits are left as they are.
    static QString normalisedPhone(const QString &typed);
    static bool isValidPhone(const QString &normalised);

    bool isBusy() const { return _signIn->isRunning() || _verify->isRunning(); }
    QString errorText() const { return _error; }
    bool isAskingForCode() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *signInCard();
    QWidget *privacyNote();
    QCoro::Task<> signIn(ActionScope &scope);
    QCoro::Task<> verify(ActionScope &scope);
    void askForCode(const CodeChallenge &challenge);
    void askForNumber();
    void submit();
    void resend();
    void enter(bool isNew);
    void setError(const QString &error);

    platform::widgets::Text *_heading;
    platform::widgets::Text *_explanation;
    platform::widgets::TextField *_phone;
    CodeEntry *_codeEntry;
    platform::widgets::Button *_button;
    platform::widgets::Text *_errorLabel;
    QWidget *_themeButton;
    Action *_signIn;
    Action *_verify;
    QString _error;
    // The number the code was sent to; resending asks for this one, whatever the field says.
    QString _codeSentTo;
};

} // namespace nestara
