#include "app/features/auth/presentation/login_page.h"

#include "app/core/network/error_message.h"
#include "app/core/router/app_router.h"
#include "app/core/theme/app_theme.h"
#include "app/core/utils/format.h"
#include "app/shared/widgets/decor.h"
#include "app/core/widgets/theme_sheet.h"
#include "app/features/auth/data/auth_controller.h"

#include "platform/widgets/button.h"
#include "platform/widgets/card.h"
#include "platform/widgets/icon.h"
#include "platform/widgets/text.h"
#include "platform/widgets/text_field.h"
#include "platform/widgets/theme_scope.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

namespace nestara {

using namespace platform::widgets;

const QString LoginPage::kPhonePattern = QStringLiteral("^09\\d{9}$");
const QString LoginPage::kFormatError = QStringLiteral("شماره موبایل را به شکل ۰۹xxxxxxxxx وارد کنید.");

namespace {

// The readable colour for whatever is drawn straight on the hero gradient.
QColor readableOn(const QWidget *widget)
{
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
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 32, 32);
        paintIcon(p, QRectF(rect()), QStringLiteral("groups"), 54, on, IconStyle::Filled);
    }
};

} // namespace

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

LoginPage::LoginPage(platform::state::Container &container, QWidget *parent)
    : QWidget(parent), _container(container), _phone(new TextField(QStringLiteral("شماره موبایل"))),
      _button(new Button(Button::Variant::Filled, QStringLiteral("ورود"))),
      _errorLabel(new Text(QString(), &TextTheme::bodyMedium))
{
    setObjectName(QStringLiteral("loginPage"));

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 32, 24, 32);
    column->setSpacing(16);

    auto *emblem = new LoginEmblem(nullptr);
    auto *name = new Text(QStringLiteral("نستارا"), &TextTheme::headlineMedium);
    name->setObjectName(QStringLiteral("loginAppName"));
    name->setAlignment(Qt::AlignHCenter);
    auto *tagline = new Text(QStringLiteral("مشکل خانواده را پیدا کن؛ راهحلش را یکجا بگیر."), &TextTheme::bodyLarge);
    tagline->setAlignment(Qt::AlignHCenter);
    for (Text *t : {name, tagline})
        t->setColor([this](const ThemeData &) { return readableOn(this); });

    // The sign-in card.
    auto *card = new Card;
    card->setRadius(28);
    card->setPadding(QMargins(20, 20, 20, 20));
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setSpacing(12);
    auto *heading = new Text(QStringLiteral("ورود یا ثبتنام"), &TextTheme::titleLarge);
    auto *explanation = new Text(QStringLiteral("با شماره موبایل وارد شوید؛ رمز عبور لازم نیست."), &TextTheme::bodyMedium);
    explanation->setColor([](const ThemeData &t) { return t.scheme.onSurfaceVariant; });
    _phone->setObjectName(QStringLiteral("phoneField"));
    _phone->setHint(QStringLiteral("09xxxxxxxxx"));
    _phone->setLeadingIcon(QStringLiteral("phone"));
    _phone->setLeftToRight(true);
    _phone->setInputHint(TextField::InputHint::Phone);
    _errorLabel->setObjectName(QStringLiteral("loginError"));
    _errorLabel->setColor([](const ThemeData &t) { return t.scheme.error; });
    _errorLabel->hide();
    _button->setObjectName(QStringLiteral("loginButton"));
    _button->setMinimumHeight(48);
    _button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    cardColumn->addWidget(heading);
    cardColumn->addWidget(explanation);
    cardColumn->addWidget(_phone);
    cardColumn->addWidget(_errorLabel);
    cardColumn->addWidget(_button);

    // The privacy note.
    auto *note = new QWidget;
    auto *noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(0, 0, 0, 0);
    noteRow->setSpacing(6);
    auto *lock = new Icon(QStringLiteral("lock"), 16);
    lock->setColor([this](const ThemeData &) { return readableOn(this); });
    auto *noteText = new Text(QStringLiteral("اطلاعات خانواده شما محرمانه است و هرگز بهصورت فردی منتشر نمیشود."), &TextTheme::bodySmall);
    noteText->setColor([this](const ThemeData &) { return readableOn(this); });
    noteRow->addStretch();
    noteRow->addWidget(lock);
    noteRow->addWidget(noteText, 0);
    noteRow->addStretch();

    const std::vector<QWidget *> groups = {emblem, name, tagline, card, note};
    column->addStretch();
    for (std::size_t i = 0; i < groups.size(); ++i) {
        auto *entrance = new FadeSlideIn(groups[i], int(i));
        column->addWidget(entrance, 0, i == 0 ? Qt::AlignHCenter : Qt::Alignment());
    }
    column->addStretch();
    scroll->setWidget(new ContentWidth(content, 440));
    scroll->widget()->setAutoFillBackground(false); // the gradient shows through

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // The palette button floats in the top end corner (left in a right-to-left window).
    _themeButton = new ThemeButton(_container, this);
    _themeButton->setObjectName(QStringLiteral("loginThemeButton"));

    connect(_button, &Button::clicked, this, [this] { _login(); });
    connect(_phone, &TextField::submitted, this, [this] { _login(); });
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

void LoginPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize size = _themeButton->sizeHint();
    const int x = layoutDirection() == Qt::RightToLeft ? 12 : width() - 12 - size.width();
    _themeButton->setGeometry(x, 12, size.width(), size.height());
    _themeButton->raise();
}

void LoginPage::setBusy(bool busy)
{
    _busy = busy;
    _button->setBusy(busy);
    _button->setEnabled(!busy);
}

void LoginPage::setError(const QString &error)
{
    _error = error;
    _errorLabel->setText(error);
    _errorLabel->setVisible(!error.isEmpty());
}

QCoro::Task<> LoginPage::_login()
{
    const QString phone = normalisedPhone(_phone->text());
    if (!isValidPhone(phone)) {
        setError(kFormatError);
        co_return;
    }
    setBusy(true);
    setError(QString());

    const QPointer<LoginPage> self(this);
    auto &container = _container;
    bool isNew = false;
    std::exception_ptr failure;
    try {
        isNew = co_await container.notifier(authControllerProvider).login(phone);
    } catch (...) {
        failure = std::current_exception();
    }
    // The redirect may already have replaced this page.
    if (!self)
        co_return;
    if (failure)
        setError(errorMessage(failure));
    else
        container.read(routerProvider)->go(isNew ? routes::kOnboarding : routes::kHome);
    if (self)
        setBusy(false);
}

} // namespace nestara
