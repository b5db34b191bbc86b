/*
 * Runs a two-step sign-in on one page: first the mobile number, then, if the service asks for it,
 * the code sent by SMS. A single button and the Return key lead to submit, which picks the action
 * for the current step; _codeSentTo marks that step and holds the number the code belongs to. The
 * actions call the auth controller, show failures in the shared error label, and end either in
 * navigation or in a switch of the card to the code step. The background gradient is painted by
 * the page itself, so text and icons placed on it take their colour from the gradient.
 */
#include "app/features/auth/presentation/login_page.h"

#include "app/core/network/error_message.h"
#include "app/core/router/app_router.h"
#include "app/core/theme/app_theme.h"
#include "app/core/utils/format.h"
#include "app/shared/widgets/decor.h"
#include "app/core/widgets/theme_sheet.h"
#include "app/features/auth/data/auth_controller.h"
#include "app/features/auth/presentation/code_entry.h"

#include "platform/widgets/button.h"
#include "platform/widgets/card.h"
#include "platform/widgets/icon.h"
#include "platform/widgets/text.h"
#include "platform/widgets/text_field.h"
#include "platform/widgets/theme_scope.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace nestara {

using namespace platform::widgets;

// 09 and nine more digits, eleven in all.
const QString LoginPage::kPhonePattern = QStringLiteral("^09\\d{9}$");
const QString LoginPage::kFormatError = QStringLiteral("شماره موبایل را به شکل ۰۹xxxxxxxxx وارد کنید.");

namespace {

const QString kNumberHeading = QStringLiteral("ورود یا ثبت‌نام");
const QString kNumberExplanation = QStringLiteral("با شماره موبایل وارد شوید؛ رمز عبور لازم نیست.");
const QString kCodeHeading = QStringLiteral("کد پیامک‌شده را وارد کنید");
const QString kSignInLabel = QStringLiteral("ورود");
const QString kVerifyLabel = QStringLiteral("تأیید و ورود");

// The readable colour for whatever is drawn straight on the hero gradient.
QColor readableOn(const QWidget *widget)
{
    // Looked up at each call, so a colour function that calls it gets the colour of the style then
    // in force.
    return AppStyle::of(widget).heroGradient.textColor();
}

// The 96 × 96 emblem: a translucent rounded square holding the family glyph.
class LoginEmblem : public QWidget {
public:
    explicit LoginEmblem(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(96, 96);
        setAccessibleName(QStringLiteral("نستارا"));
    }
    QSize sizeHint() const override { return {96, 96}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor on = readableOn(this);
        QColor fill = on;
        fill.setAlphaF(0.14);
        QColor outline = on;
        outline.setAlphaF(0.40);
        p.setPen(QPen(outline, 1));
        p.setBrush(fill);
        // The half-pixel inset keeps the one-pixel outline, which is centred on its path, inside
        // the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 32, 32);
        paintIcon(p, QRectF(rect()), QStringLiteral("groups"), 54, on, IconStyle::Filled);
    }
};

} // namespace

// Only the white space around the number is trimmed. Converting the digits here lets a number
// typed in Persian digits pass the Latin-only check in isValidPhone, and the service receives it
// in that same form.
QString LoginPage::normalisedPhone(const QString &typed) { return toLatinDigits(typed.trimmed()); }

bool LoginPage::isValidPhone(const QString &normalised)
{
    static const QRegularExpression pattern(kPhonePattern);
    // \d would also accept other scripts' digits: only Latin ones may pass.
    for (const QChar c : normalised)
        if (c.isDigit() && (c < QLatin1Char('0') || c > QLatin1Char('9')))
            return false;
    return pattern.match(normalised).hasMatch();
}

LoginPage::LoginPage(const PageContext &context, QWidget *parent)
    : Page(context, {.contentWidth = 440}, parent), _heading(new Text(kNumberHeading, &TextTheme::titleLarge)),
      _explanation(new Text(kNumberExplanation, &TextTheme::bodyMedium)),
      _phone(new TextField(QStringLiteral("شماره موبایل"))), _codeEntry(new CodeEntry),
      _button(new Button(Button::Variant::Filled, kSignInLabel)), _errorLabel(new Text(QString(), &TextTheme::bodyMedium)),
      _themeButton(new ThemeButton(context.container, this)),
      _signIn(action([this](ActionScope &scope) { return signIn(scope); }, [this](const QString &message) { setError(message); })),
      _verify(action([this](ActionScope &scope) { return verify(scope); }, [this](const QString &message) {
          // A refused code is left in the field but selected, so typing replaces it without
          // deleting first.
          setError(message);
          _codeEntry->selectCode();
      }))
{
    setObjectName(QStringLiteral("loginPage"));

    auto *name = new Text(QStringLiteral("نستارا"), &TextTheme::headlineMedium);
    name->setObjectName(QStringLiteral("loginAppName"));
    auto *tagline = new Text(QStringLiteral("مشکل خانواده را پیدا کن؛ راه‌حلش را یکجا بگیر."), &TextTheme::bodyLarge);
    for (Text *t : {name, tagline}) {
        t->setAlignment(Qt::AlignHCenter);
        t->setColor([this](const ThemeData &) { return readableOn(this); });
    }

    // Centred in the window, on the gradient.
    addBodyStretch();
    // The emblem, texts and card lie between two stretches, which share the spare height and keep
    // them in the middle.
    addSection(new LoginEmblem(nullptr), Qt::AlignHCenter);
    addSection(name);
    addSection(tagline);
    addSection(signInCard());
    addSection(privacyNote());
    addBodyStretch();

    // The palette button floats in the top end corner (left in a right-to-left window).
    _themeButton->setObjectName(QStringLiteral("loginThemeButton"));

    // One request at a time, whichever step sent it.
    for (Action *request : {_signIn, _verify}) {
        // Both actions are bound to the same button, since it starts one or the other depending on
        // the step.
        request->bindBusy(_button);
        // The page's overall state is passed on, not that of the one action that changed.
        connect(request, &Action::runningChanged, this, [this] { _codeEntry->setBusy(isBusy()); });
    }
    connect(_button, &Button::clicked, this, &LoginPage::submit);
    connect(_phone, &TextField::submitted, this, &LoginPage::submit);
    // The last digit sends the code by itself, without the button or Return.
    connect(_codeEntry, &CodeEntry::completed, this, &LoginPage::submit);
    connect(_codeEntry, &CodeEntry::submitted, this, &LoginPage::submit);
    // A resend is a second sign-in request for the same number, not a verification.
    connect(_codeEntry, &CodeEntry::resendRequested, this, &LoginPage::resend);
    connect(_codeEntry, &CodeEntry::changeNumberRequested, this, &LoginPage::askForNumber);
}

// Arranges the parts already created by the constructor's initialisers. The phone field and the
// code entry share the column, and the step decides which of them is shown.
QWidget *LoginPage::signInCard()
{
    const auto &spacing = ThemeScope::of(this).spacing;
    auto *card = new Card;
    card->setRadius(28);
    const int padding = spacing.l + spacing.xs;
    card->setPadding(QMargins(padding, padding, padding, padding));
    auto *column = new QVBoxLayout(card);
    column->setSpacing(spacing.m);
    _heading->setObjectName(QStringLiteral("loginHeading"));
    _explanation->setObjectName(QStringLiteral("loginExplanation"));
    _explanation->setColor([](const ThemeData &t) { return t.scheme.onSurfaceVariant; });
    _phone->setObjectName(QStringLiteral("phoneField"));
    _phone->setHint(QStringLiteral("09xxxxxxxxx"));
    _phone->setLeadingIcon(QStringLiteral("phone"));
    _phone->setLeftToRight(true);
    _phone->setInputHint(TextField::InputHint::Phone);
    // Hidden explicitly, or it would appear together with the page. askForCode also relies on this
    // to tell a first code from a resent one.
    _codeEntry->hide();
    _errorLabel->setObjectName(QStringLiteral("loginError"));
    _errorLabel->setColor([](const ThemeData &t) { return t.scheme.error; });
    _errorLabel->hide();
    _button->setObjectName(QStringLiteral("loginButton"));
    _button->setMinimumHeight(48);
    _button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The list type is spelled out because the parts have different classes, from which no common
    // type could be deduced. Their order here is their order on the card, with the error just
    // above the button.
    for (QWidget *part : std::initializer_list<QWidget *>{_heading, _explanation, _phone, _codeEntry, _errorLabel, _button})
        column->addWidget(part);
    return card;
}

QWidget *LoginPage::privacyNote()
{
    auto *note = new QWidget;
    auto *row = new QHBoxLayout(note);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ThemeScope::of(this).spacing.s - 2);
    auto *lock = new Icon(QStringLiteral("lock"), 16);
    lock->setColor([this](const ThemeData &) { return readableOn(this); });
    auto *text = new Text(QStringLiteral("اطلاعات خانواده شما محرمانه است و هرگز به‌صورت فردی منتشر نمی‌شود."), &TextTheme::bodySmall);
    text->setColor([this](const ThemeData &) { return readableOn(this); });
    row->addStretch();
    row->addWidget(lock);
    row->addWidget(text, 0);
    row->addStretch();
    return note;
}

void LoginPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), AppStyle::of(this).heroGradient.toQGradient(QRectF(rect()), layoutDirection()));
}

void LoginPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}

// The theme button is in no layout, so its place is worked out again at each resize. In a page 400
// wide, with a margin of 16 and a button 40 wide, x is 16 from right to left and 400 - 16 - 40 =
// 344 otherwise. Raising it keeps the page's content from covering it.
void LoginPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int margin = ThemeScope::of(this).spacing.m;
    const QSize size = _themeButton->sizeHint();
    const int x = layoutDirection() == Qt::RightToLeft ? margin : width() - margin - size.width();
    _themeButton->setGeometry(x, margin, size.width(), size.height());
    _themeButton->raise();
}

// An empty string clears the error and hides the label, so it takes no room in the card.
void LoginPage::setError(const QString &error)
{
    _error = error;
    _errorLabel->setText(error);
    _errorLabel->setVisible(!error.isEmpty());
}

// The stored number doubles as the step: it is set when a challenge arrives and cleared by
// askForNumber.
bool LoginPage::isAskingForCode() const { return !_codeSentTo.isEmpty(); }

void LoginPage::submit()
{
    // The last digit and a Return right after it both arrive here; while the first request runs,
    // the second is dropped.
    if (isBusy())
        return;
    (isAskingForCode() ? _verify : _signIn)->trigger();
}

void LoginPage::resend()
{
    if (!isBusy())
        _signIn->trigger();
}

// Serves the first request and the resend alike. In the code step the number comes from
// _codeSentTo rather than the hidden field, so a new code goes to the number the page names. A
// malformed number is reported without a request.
QCoro::Task<> LoginPage::signIn(ActionScope &scope)
{
    const QString phone = isAskingForCode() ? _codeSentTo : normalisedPhone(_phone->text());
    if (!isValidPhone(phone)) {
        setError(kFormatError);
        co_return;
    }
    setError(QString());
    // A successful sign-in may already replace this page (the redirect): the scope then ends here.
    auto signingIn = container().act(authControllerProvider, [phone](AuthController &auth) { return auth.login(phone); });
    const SignInStep step = co_await scope(std::move(signingIn));
    if (const auto *signedIn = std::get_if<SignedIn>(&step)) {
        enter(signedIn->isNew);
        co_return;
    }
    // Set only once the service has asked for a code, so a failed first request leaves the page at
    // the number step. It must come before askForCode, which puts the number in its explanation.
    _codeSentTo = phone;
    askForCode(std::get<CodeChallenge>(step));
}

QCoro::Task<> LoginPage::verify(ActionScope &scope)
{
    // The button and Return can come before the code is whole; this stops them without a request.
    if (!_codeEntry->isComplete()) {
        setError(toPersianDigits(QStringLiteral("کد %1 رقمی پیامک‌شده را کامل وارد کنید.").arg(_codeEntry->length())));
        co_return;
    }
    setError(QString());
    // Number and code are copied into the lambda, so the request does not depend on the page's
    // members or on later typing.
    auto verifying = container().act(authControllerProvider, [phone = _codeSentTo, code = _codeEntry->code()](AuthController &auth) {
        return auth.verify(phone, code);
    });
    const bool isNew = co_await scope(std::move(verifying));
    enter(isNew);
}

// Both steps end here: a new user goes on to onboarding, a known one to the home page.
void LoginPage::enter(bool isNew) { router().go(isNew ? routes::kOnboarding : routes::kHome); }

void LoginPage::askForCode(const CodeChallenge &challenge)
{
    // Has to be read before show() below. A first code finds the entry hidden; a resend finds it
    // shown, and the explanation then speaks of a new code.
    const bool again = !_codeEntry->isHidden();
    _heading->setText(kCodeHeading);
    // The first arg fills %1 with the length; the second fills %2 and %3 in one pass with the
    // optional word and the number. The digits become Persian last, over the finished sentence.
    _explanation->setText(toPersianDigits(QStringLiteral("کد %1 رقمی%2 به شماره %3 پیامک شد.")
                                              .arg(challenge.codeLength)
                                              .arg(again ? QStringLiteral(" تازه‌ای") : QString(), _codeSentTo)));
    _phone->hide();
    _codeEntry->show();
    // Also empties the field, so an earlier code does not linger after a resend.
    _codeEntry->expect(challenge.codeLength, challenge.resendAfter);
    _button->setText(kVerifyLabel);
    _codeEntry->focusCode();
}

// Clearing the number makes submit trigger the sign-in again. The phone field keeps its text,
// ready to be corrected, and hiding the code entry makes the next challenge count as a first one.
void LoginPage::askForNumber()
{
    _codeSentTo.clear();
    setError(QString());
    _heading->setText(kNumberHeading);
    _explanation->setText(kNumberExplanation);
    _codeEntry->hide();
    _phone->show();
    _button->setText(kSignInLabel);
    _phone->lineEdit()->setFocus(Qt::OtherFocusReason);
}

} // namespace nestara
