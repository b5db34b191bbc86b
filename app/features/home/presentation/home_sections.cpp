/*
 * Builds the widgets of the home screen: a greeting header, a hero panel with a bar that leads to
 * the solver, topic and tool tiles, and a club card. Two static tables hold the tiles' texts,
 * icons, colours and targets, and makeHomeTile turns one entry into a tappable card. A tap runs a
 * callback handed over at construction; the header and the hero panel pass it a route. ConcernBar
 * and ClubPanel read the theme when they are measured, painted or polished rather than in their
 * constructors, because the theme is found through the widget's place in the tree.
 */
#include "app/features/home/presentation/home_sections.h"

#include "app/core/router/app_router.h"
#include "app/core/widgets/theme_sheet.h"
#include "app/shared/widgets/decor.h"

#include "platform/widgets/button.h"
#include "platform/widgets/icon.h"
#include "platform/widgets/text.h"
#include "platform/widgets/theme_scope.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace nestara {

using platform::widgets::Icon;
using platform::widgets::IconButton;
using platform::widgets::Text;
using platform::widgets::TextTheme;
using platform::widgets::ThemeData;
using platform::widgets::ThemeScope;

namespace {
// Given to setColor as a function rather than as a finished colour, so the constructors need no
// theme; ConcernBar calls it directly while painting.
QColor muted(const ThemeData &theme) { return theme.scheme.onSurfaceVariant; }
} // namespace

QString greetingFor(const std::optional<QString> &name)
{
    // An empty name counts as no name, since otherwise the greeting would end in a dangling comma.
    if (!name || name->isEmpty())
        return QStringLiteral("سلام");
    return QStringLiteral("سلام، ") + *name;
}

const std::array<HomeTile, 4> &homeTopics()
{
    // Built on the first call and kept until the process ends, so the returned reference stays
    // valid. The second field, the subtitle, is left empty, which makes makeHomeTile leave out the
    // second line of text.
    static const std::array<HomeTile, 4> topics{{
        {QStringLiteral("مسکن"), {}, QStringLiteral("home"), categoryColors::blue, solverLocation(QStringLiteral("housing"))},
        {QStringLiteral("هزینه‌ها"), {}, QStringLiteral("savings"), categoryColors::amber, solverLocation(QStringLiteral("cost"))},
        {QStringLiteral("آینده خانواده"), {}, QStringLiteral("groups"), categoryColors::violet, solverLocation(QStringLiteral("worry"))},
        {QStringLiteral("سلامت و درمان"), {}, QStringLiteral("favorite"), categoryColors::coral, solverLocation(QStringLiteral("health"))},
    }};
    return topics;
}

const std::array<HomeTile, 6> &homeTools()
{
    // Every entry has a subtitle, so these tiles show two lines. The marriage and fathers entries
    // get their target from learnLocation with a key, while the others use a plain route.
    static const std::array<HomeTile, 6> tools{{
        {QStringLiteral("محاسبه‌گر هزینه"), QStringLiteral("هزینه واقعی با احتساب حمایت‌ها"), QStringLiteral("calculate"),
         categoryColors::teal, routes::kCalculator},
        {QStringLiteral("مسیر خانواده"), QStringLiteral("قدم‌به‌قدم تا رشد کودک"), QStringLiteral("route"),
         categoryColors::violet, routes::kJourney},
        {QStringLiteral("ازدواج و ارتباط"), QStringLiteral("انتخاب آگاهانه و مهارت‌ها"), QStringLiteral("favorite_border"),
         categoryColors::pink, learnLocation(QStringLiteral("marriage"))},
        {QStringLiteral("ویژه پدرها"), QStringLiteral("نقش پدر و اقتصاد خانه"), QStringLiteral("man"), categoryColors::blue,
         learnLocation(QStringLiteral("fathers"))},
        {QStringLiteral("یک خانواده، یک تجربه"), QStringLiteral("تجربه‌های واقعی"), QStringLiteral("forum"),
         categoryColors::amber, routes::kStories},
        {QStringLiteral("بازارچه خانواده"), QStringLiteral("خرید، امانت و هدیه"), QStringLiteral("storefront"),
         categoryColors::green, routes::kMarket},
    }};
    return tools;
}

// The labels and buttons are created without a parent; the layout installed on this widget adopts
// them, and Qt then deletes them together with the header.
HomeHeader::HomeHeader(platform::state::Container &container, Navigate onFamily, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    // Starts with the greeting for no name, so there is something to show until setName is called.
    _greeting = new Text(greetingFor(std::nullopt), &TextTheme::headlineSmall);
    _greeting->setObjectName(QStringLiteral("greeting"));
    auto *question = new Text(QStringLiteral("امروز چطور می‌توانیم کمکتان کنیم؟"), &TextTheme::bodyLarge);
    question->setColor(muted);
    titles->addWidget(_greeting);
    titles->addWidget(question);
    // The stretch of 1 gives the spare width to the titles and pushes both buttons to the trailing
    // edge; AlignTop holds them at the top when the texts make the row taller.
    row->addLayout(titles, 1);
    row->addWidget(new ThemeButton(container), 0, Qt::AlignTop);
    row->addSpacing(6);
    auto *family = new IconButton(QStringLiteral("person"), QStringLiteral("خانواده من"));
    family->setObjectName(QStringLiteral("familyButton"));
    family->setVariant(IconButton::Variant::Tonal);
    // The callback moves into the lambda and lives as long as the connection. It must not be
    // empty, because calling an empty std::function throws.
    connect(family, &QAbstractButton::clicked, this, [onFamily = std::move(onFamily)] { onFamily(routes::kFamily); });
    row->addWidget(family, 0, Qt::AlignTop);
}

// Can be called repeatedly; passing no name or an empty one brings back the plain greeting.
void HomeHeader::setName(const std::optional<QString> &name) { _greeting->setText(greetingFor(name)); }

// Reads the label itself, so there is no second copy of the text to keep in step.
QString HomeHeader::greeting() const { return _greeting->text(); }

namespace {
// Serves both as the text drawn in the bar and as its accessible description.
const QString kConcernExample = QStringLiteral("مثلاً: بچه دوم می‌خواهیم ولی مسکن نداریم…");
// sizeHint and paintEvent share these measures; the reserved height fits the drawn content only
// while both use the same values.
constexpr int kConcernPadH = 16;
constexpr int kConcernPadV = 14;
constexpr int kConcernGlyph = 24;
} // namespace

ConcernBar::ConcernBar(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("concernBar"));
    setCursor(Qt::PointingHandCursor);
    // Lets the bar take focus by Tab as well as by click, which the focus ring and the Enter
    // handling depend on.
    setFocusPolicy(Qt::StrongFocus);
    // The accessible name states the action, so assistive tools don't take the example sentence
    // for the button's name.
    setAccessibleName(QStringLiteral("مشکل من را حل کن"));
    setAccessibleDescription(kConcernExample);
    setText(kConcernExample);
}

QSize ConcernBar::sizeHint() const
{
    // The font is put together exactly as in paintEvent, so the height measured here is that of
    // the text drawn there.
    const auto &theme = ThemeScope::of(this);
    QFont font(theme.fontFamily);
    font.setPixelSize(int(theme.text.bodyMedium.size));
    // The taller of glyph and text decides: a font height of 20 gives 24 + 28 = 52 pixels, a font
    // height of 30 gives 58.
    const int line = std::max(kConcernGlyph, QFontMetrics(font).height());
    return {320, line + 2 * kConcernPadV};
}

void ConcernBar::paintEvent(QPaintEvent *)
{
    const auto &theme = ThemeScope::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.cardColor);
    painter.drawRoundedRect(QRectF(rect()), 16, 16);
    if (isDown())
        painter.fillRect(rect(), Qt::transparent);
    if (hasFocus()) {
        // A 2 pixel pen is centred on its path, so the ring is inset by 1 pixel to stay inside the
        // widget; the radius drops from 16 to 15 to keep it parallel to the card's edge.
        painter.setPen(QPen(theme.scheme.primary, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 15, 15);
    }

    // QPainter doesn't mirror coordinates for right-to-left layouts, so the two glyphs and the
    // text margins are swapped by hand.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRect inner = rect().adjusted(kConcernPadH, kConcernPadV, -kConcernPadH, -kConcernPadV);
    const int glyphY = inner.center().y() - kConcernGlyph / 2;
    // QRect::right() is the last pixel inside the rectangle, hence the + 1. In a bar 320 wide,
    // inner spans 16 to 303, so the right-hand glyph starts at 303 - 24 + 1 = 280 and ends at 303.
    const QRect startGlyph(rtl ? inner.right() - kConcernGlyph + 1 : inner.left(), glyphY, kConcernGlyph, kConcernGlyph);
    const QRect endGlyph(rtl ? inner.left() : inner.right() - kConcernGlyph + 1, glyphY, kConcernGlyph, kConcernGlyph);
    platform::widgets::paintIcon(painter, startGlyph, QStringLiteral("edit_note"), kConcernGlyph, theme.scheme.primary);
    platform::widgets::paintIcon(painter, endGlyph, QStringLiteral("arrow_back"), kConcernGlyph, theme.scheme.primary);

    QFont font(theme.fontFamily);
    font.setPixelSize(int(theme.text.bodyMedium.size));
    painter.setFont(font);
    painter.setPen(muted(theme));
    // Leaves a gap of 10 beside the start glyph and 4 beside the end glyph. At a width of 320 the
    // text gets 44 to 269 in right-to-left and 50 to 275 in left-to-right, 226 pixels either way.
    const QRect textRect = inner.adjusted(rtl ? kConcernGlyph + 4 : kConcernGlyph + 10, 0,
                                          rtl ? -(kConcernGlyph + 10) : -(kConcernGlyph + 4), 0);
    // Measured with the same font the painter uses; the shortened string is only for drawing, and
    // text() keeps the full sentence.
    const QString shown = QFontMetrics(font).elidedText(text(), Qt::ElideRight, textRect.width());
    painter.drawText(textRect, int(Qt::AlignVCenter | platform::widgets::startAlignment(rtl)), shown);
}

void ConcernBar::keyPressEvent(QKeyEvent *event)
{
    // click() emits the same clicked signal as a mouse press and release, so the connected handler
    // needs no keyboard case. Other keys, Space among them, go to the base class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

HeroPanel::HeroPanel(Navigate onConcern, QWidget *parent) : QWidget(parent)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(0);
    titleRow->addWidget(new Icon(QStringLiteral("auto_awesome"), 24));
    titleRow->addSpacing(8);
    auto *title = new Text(QStringLiteral("مشکل من را حل کن"), &TextTheme::titleMedium);
    title->setPixelSize(18);
    title->setWeight(800);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);
    column->addSpacing(8);
    auto *lead = new Text(QStringLiteral("نگرانیتان را بنویسید؛ بر اساس شهر و شرایط خانواده، یک برنامه عملی شخصی می‌گیرید."),
                          &TextTheme::bodyLarge);
    lead->setPixelSize(14);
    column->addWidget(lead);
    column->addSpacing(16);
    auto *bar = new ConcernBar;
    // Only the route is passed on. The bar holds no user input, so there is nothing else to hand
    // to the solver.
    connect(bar, &QAbstractButton::clicked, this, [onConcern = std::move(onConcern)] { onConcern(routes::kSolver); });
    column->addWidget(bar);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new GradientPanel(content, std::nullopt, QMargins(22, 22, 22, 22), 28));
}

// Returns a card without a parent: the caller has to place it in a layout or delete it. The tile
// is only read during the call, while onTap is moved into the card.
QWidget *makeHomeTile(const HomeTile &tile, bool filledBadge, qreal badgeSize, std::function<void()> onTap)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new IconBadge(tile.icon, tile.color, badgeSize, filledBadge), 0, Qt::AlignLeading);
    // Takes up the spare height, so the badge stays at the top and the texts sit at the bottom
    // whatever height the tile is given.
    column->addStretch(1);
    auto *title = new Text(tile.title, &TextTheme::titleSmall);
    title->setMaxLines(1);
    column->addWidget(title);
    if (!tile.subtitle.isEmpty()) {
        auto *subtitle = new Text(tile.subtitle, &TextTheme::bodySmall);
        subtitle->setMaxLines(1);
        subtitle->setColor(muted);
        column->addWidget(subtitle);
    }
    auto *card = new TapCard(content, std::move(onTap), QMargins(16, 16, 16, 16));
    // Joins title and subtitle with a Persian comma into one name, so the card can be announced as
    // a whole; without a subtitle the comma is dropped too.
    card->setAccessibleName(tile.subtitle.isEmpty() ? tile.title : tile.title + QStringLiteral("، ") + tile.subtitle);
    return card;
}

ClubPanel::ClubPanel(std::function<void()> onTap, QWidget *parent) : QWidget(parent), _slot(new QWidget)
{
    // The slot stays in the card for good while rebuildPanel swaps the panel inside it, so the
    // card's tap handler and names survive a palette change. It is empty until the first themed
    // Polish event.
    auto *slotLayout = new QVBoxLayout(_slot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    auto *card = new TapCard(_slot, std::move(onTap), QMargins());
    card->setObjectName(QStringLiteral("clubCard"));
    card->setAccessibleName(QStringLiteral("باشگاه خانواده"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card);
}

// The gradient is the palette's: it is known only inside a themed tree and changes with it.
bool ClubPanel::event(QEvent *event)
{
    // Polish arrives before the widget is first shown, when its parents are normally in place.
    // PaletteChange may come repeatedly, and rebuildPanel returns early if the gradient is still
    // the same.
    if (event->type() == QEvent::Polish || event->type() == QEvent::PaletteChange)
        rebuildPanel();
    return QWidget::event(event);
}

void ClubPanel::rebuildPanel()
{
    const auto *theme = ThemeScope::of(this).extensionAs<AppStyle>();
    // Without an AppStyle the slot is left as it is. The check on _panel makes sure the first
    // themed call builds a panel.
    if (!theme || (_panel && _gradient == theme->thirdGradient))
        return;
    _gradient = theme->thirdGradient;
    // Deleting a widget also takes it out of its layout, so the slot never holds two panels. On
    // the first build the pointer is null and this does nothing.
    delete _panel;

    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new Icon(QStringLiteral("card_giftcard"), 36));
    row->addSpacing(14);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *title = new Text(QStringLiteral("باشگاه خانواده"), &TextTheme::titleMedium);
    title->setPixelSize(17);
    title->setWeight(800);
    texts->addWidget(title);
    texts->addWidget(new Text(QStringLiteral("تخفیف فروشگاه، آموزش، تفریح و حمل‌ونقل"), &TextTheme::bodyMedium));
    row->addLayout(texts, 1);
    row->addWidget(new Icon(QStringLiteral("arrow_back"), 24));
    _panel = new GradientPanel(content, _gradient, QMargins(22, 22, 22, 22), std::nullopt);
    // Lets clicks fall through the panel and its children to the TapCard around the slot, which
    // owns the tap handler.
    _panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    _slot->layout()->addWidget(_panel);
}

} // namespace nestara
