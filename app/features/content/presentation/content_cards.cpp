/*
 * Builds the cards of the article, market, club and journey lists, and paints the badges and the
 * membership card. Most list cards go through addTileCard, which puts a ListTile in a Card,
 * appends it to the caller's layout and returns the tile for icons and trailing widgets to be
 * added. Checklist keeps its ticks in a set and brings its rows into line with it. FamilyCard
 * derives its painting, content margins and height from one face geometry, so those calculations
 * must change together. Colours are taken from the ThemeScope around the widget.
 */
#include "app/features/content/presentation/content_cards.h"

#include "app/core/theme/app_theme.h"
#include "app/core/utils/format.h"
#include "app/features/content/presentation/content_labels.h"

#include "platform/widgets/card.h"
#include "platform/widgets/icon.h"
#include "platform/widgets/text.h"
#include "platform/widgets/theme_scope.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace nestara {

using namespace platform::widgets;

namespace {

// An empty color leaves the Icon with its own default colour.
Icon *glyph(const QString &name, qreal size, ColorPicker color = {})
{
    auto *icon = new Icon(name, size);
    if (color)
        icon->setColor(std::move(color));
    return icon;
}

QColor variantColor(const ThemeData &t) { return t.scheme.onSurfaceVariant; }

} // namespace

// ---- CircleBadge ----

CircleBadge::CircleBadge(const QString &text, QWidget *parent) : QWidget(parent), _text(text)
{
    setObjectName(QStringLiteral("circle_badge"));
    // paintEvent fills the whole rect with the ellipse, so the size fixed here also decides the
    // badge's shape.
    setFixedSize(sizeHint());
}

void CircleBadge::paintEvent(QPaintEvent *)
{
    const ThemeData &t = ThemeScope::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Without a pen the disc has no outline. The pen has to be set again below, or the text would
    // not be drawn.
    painter.setPen(Qt::NoPen);
    painter.setBrush(t.scheme.primaryContainer);
    painter.drawEllipse(QRectF(rect()));
    painter.setPen(t.scheme.onPrimaryContainer);
    painter.setFont(fontFor(t, t.text.titleSmall));
    painter.drawText(rect(), Qt::AlignCenter, _text);
}

// ---- TagLabel ----

TagLabel::TagLabel(const QString &text, QWidget *parent) : QWidget(parent), _text(text)
{
    setObjectName(QStringLiteral("tag_label"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Measures with the same labelMedium font that paintEvent draws with; a different font there would
// no longer fit. A text 50 wide with a spacing m of 16 gives a width of 50 + 2 * 16 = 82.
QSize TagLabel::sizeHint() const
{
    const ThemeData &t = ThemeScope::of(this);
    const QFontMetricsF metrics(fontFor(t, t.text.labelMedium));
    return QSizeF(metrics.horizontalAdvance(_text) + 2 * t.spacing.m, metrics.height() + t.spacing.s).toSize();
}

void TagLabel::paintEvent(QPaintEvent *)
{
    const ThemeData &t = ThemeScope::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A radius of half the height rounds the ends fully, whatever the text's length.
    painter.fillPath(roundedRect(QRectF(rect()), height() / 2.0), t.scheme.primary);
    painter.setPen(t.scheme.onPrimary);
    painter.setFont(fontFor(t, t.text.labelMedium));
    painter.drawText(rect(), Qt::AlignCenter, _text);
}

// ---- cards of one row ----

ListTile *addTileCard(QWidget *list, const QString &title, const QString &subtitle, int lines,
                      std::function<void()> onTap)
{
    // The tile's parent is the Card, and callers rely on that: JourneyStageCard reaches the Card
    // through the returned tile's parentWidget to recolour it.
    auto *card = new Card(list);
    auto *tile = new ListTile(title, subtitle, lines, card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(tile);
    // An empty onTap leaves the tile as plain, unclickable content. Otherwise the tile is also the
    // connection's context, so the callback ends with it.
    if (onTap) {
        tile->setClickable(true);
        QObject::connect(tile, &QAbstractButton::clicked, tile, std::move(onTap));
    }
    // The list must already have a layout, since the card is appended through it.
    list->layout()->addWidget(card);
    return tile;
}

// ---- JourneyStageCard ----

JourneyStageCard::JourneyStageCard(const QString &order, const QString &title, const QString &description,
                                   bool current, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), _current(current)
{
    setObjectName(QStringLiteral("journey_stage"));
    auto *holder = new QVBoxLayout(this);
    holder->setContentsMargins(0, 0, 0, 0);
    // addTileCard needs a widget with a layout to append to, so this inner list holds the stage's
    // single card.
    auto *list = new QWidget(this);
    list->setLayout(new QVBoxLayout);
    list->layout()->setContentsMargins(0, 0, 0, 0);
    holder->addWidget(list);
    _tile = addTileCard(list, title, description, 2, std::move(onTap));
    _tile->setLeading(new CircleBadge(order));
    if (current) {
        // The present stage lies on the primary container instead of the card colour.
        static_cast<Card *>(_tile->parentWidget())->setColor([](const ThemeData &t) { return t.scheme.primaryContainer; });
        _tile->setTrailing(new TagLabel(QStringLiteral("مرحله شما")));
    } else {
        _tile->setTrailing(glyph(QStringLiteral("chevron_left"), 24, variantColor));
    }
}

// ---- Checklist ----

Checklist::Checklist(const QStringList &items, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("checklist"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int position = 0; position < items.size(); ++position) {
        auto *row = new ListTile(items[position], {}, 1, this);
        row->setObjectName(QStringLiteral("checklist_item"));
        row->setClickable(true);
        row->setCheckable(true);
        row->setLeading(glyph(QStringLiteral("check_box_outline_blank"), 24, variantColor));
        // The position is captured by value and equals the row's index in _rows, which toggle uses
        // to find the row again.
        connect(row, &QAbstractButton::toggled, this, [this, position] { toggle(position); });
        column->addWidget(row);
        _rows.push_back(row);
    }
}

// Flips the tick held in _ticked, then makes the row match it. After a press the row has already
// changed its own checked state; on a direct call it still has to be set.
void Checklist::toggle(int position)
{
    ListTile *row = _rows.at(std::size_t(position));
    const bool tick = !_ticked.contains(position);
    if (tick)
        _ticked.insert(position);
    else
        _ticked.erase(position);
    if (row->isChecked() != tick) {
        // Without the blocker, setChecked would emit toggled and run toggle again. A direct
        // toggle(2) on an unticked row would insert 2 and then erase it at once.
        const QSignalBlocker quiet(row);
        row->setChecked(tick);
    }
    auto *box = glyph(tick ? QStringLiteral("check_box") : QStringLiteral("check_box_outline_blank"), 24,
                      tick ? ColorPicker([](const ThemeData &t) { return t.scheme.primary; }) : variantColor);
    row->setLeading(box);
    // A ticked title is muted to the variant colour, and unticking restores the theme's list title
    // colour.
    row->titleText()->setColor(tick ? ColorPicker(variantColor) : ColorPicker([](const ThemeData &t) {
        return t.listTitleColor;
    }));
}

// ---- learn ----

QString readingTime(std::int64_t minutes) { return toPersianDigits(minutes) + QStringLiteral(" دقیقه مطالعه"); }

ListTile *addArticleCard(QWidget *list, const Article &article, std::function<void()> onTap)
{
    // The line break puts the reading time on a second subtitle line, hence three lines with the
    // title.
    ListTile *tile = addTileCard(list, article.title(), article.summary() + u'\n' + readingTime(article.readMinutes()),
                                 3, std::move(onTap));
    tile->setLeadingIcon(QStringLiteral("article"));
    return tile;
}

// ---- market ----

QString marketListingTrailing(const MarketItem &item)
{
    // A price is shown for a sale alone; other modes show their label in its place. The family's
    // own listings use the same text in their subtitle.
    if (item.mode() == QLatin1String("sell"))
        return toman(item.price());
    // A mode outside the table is shown as received, like other keys.
    return labelOf(marketModes, item.mode());
}

ListTile *addMarketListingCard(QWidget *list, const MarketItem &item)
{
    // Category and description share the first subtitle line and the contact takes the next. No
    // onTap is passed, so the card itself takes no press.
    const QString subtitle = labelOf(marketCategories, item.category()) + QStringLiteral(" · ") +
                             item.description() + u'\n' + item.contact();
    ListTile *tile = addTileCard(list, item.title(), subtitle, 3);
    tile->setLeadingIcon(QStringLiteral("toys"));
    auto *trailing = new Text(marketListingTrailing(item), &TextTheme::labelLarge);
    trailing->setObjectName(QStringLiteral("listing_trailing"));
    trailing->setColor([](const ThemeData &t) { return t.scheme.primary; });
    tile->setTrailing(trailing);
    return tile;
}

// ---- club ----

bool isOfferLocked(const ClubOffer &offer, std::int64_t childrenCount) { return childrenCount < offer.minChildren(); }

// The caller decides locked, normally with isOfferLocked: for an offer with minChildren 3, a
// family of two is locked out and a family of three is not.
ListTile *addClubOfferCard(QWidget *list, const ClubOffer &offer, bool locked)
{
    QString subtitle = offer.partner() + QStringLiteral(" · ") + labelOf(offerCategories, offer.category());
    if (locked)
        subtitle += QStringLiteral("\nویژه خانواده‌های ") + toPersianDigits(offer.minChildren()) +
                    QStringLiteral(" فرزند و بیشتر");
    // The locked notice adds a second subtitle line, so the tile needs three lines instead of two.
    ListTile *tile = addTileCard(list, offer.title(), subtitle, locked ? 3 : 2);
    tile->setLeading(new CircleBadge(QStringLiteral("٪") + toPersianDigits(offer.discountPercent())));
    if (locked) {
        Icon *padlock = glyph(QStringLiteral("lock"), 20, variantColor);
        padlock->setObjectName(QStringLiteral("padlock"));
        tile->setTrailing(padlock);
    }
    return tile;
}

// ---- FamilyCard ----

namespace {
constexpr qreal kCardRadius = 24, kShadowAlpha = 0.35, kShadowDrop = 12, kShadowBlur = 24, kInset = 20;

Text *cardText(const QString &text, TextRole role, const char *name, QWidget *parent)
{
    auto *label = new Text(text, role, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}
} // namespace

FamilyCard::FamilyCard(const ClubCardFace &face, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("family_card"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setAccessibleName(QStringLiteral("کارت نستارا، ") + face.name);

    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(glyph(QStringLiteral("family_restroom"), 24));
    header->addWidget(cardText(QStringLiteral("کارت نستارا"), &TextTheme::titleMedium, "card_title", this), 1);
    column->addLayout(header);
    // The stretch keeps the header at the top of the face and pushes the name and the lines below
    // it to the bottom.
    column->addStretch(1);
    column->addWidget(cardText(face.name, &TextTheme::titleLarge, "card_name", this));
    column->addWidget(cardText(face.children + QStringLiteral(" فرزند · سطح: ") + face.level, &TextTheme::bodyMedium,
                               "card_children", this));
    column->addSpacing(8);
    auto *footer = new QHBoxLayout;
    auto *member = cardText(face.memberId, &TextTheme::bodySmall, "card_member_id", this);
    footer->addWidget(member);
    footer->addStretch(1);
    footer->addWidget(
        cardText(QStringLiteral("کد تأیید: ") + face.verifyCode, &TextTheme::bodySmall, "card_verify_code", this));
    column->addLayout(footer);
    applyTheme();
}

// Takes its tint from the gradient's first stop, or from a default Color when there is no style or
// no stop. The margins and the painting both call this, so the room reserved matches the shadow
// drawn.
Shadow FamilyCard::shadow() const
{
    const AppStyle *style = ThemeScope::of(this).extensionAs<AppStyle>();
    const Color first = style && !style->secondGradient.stops.empty() ? style->secondGradient.stops.front() : Color();
    return {withAlpha(first, kShadowAlpha).toQColor(), QPointF(0, kShadowDrop), kShadowBlur, 0};
}

QMargins FamilyCard::shadowMargins() const { return shadowRoom({shadow()}); }

// The face sits at the top of the room left by the shadow, centred across it and no wider than
// kMaxWidth. A room 40 wider than that leaves 20 free on each side. The height follows from the
// width by kRatio and ignores the room's own height, so the widget needs the height given by
// heightForWidth.
QRectF FamilyCard::faceRect() const
{
    const QRectF room = QRectF(rect()).marginsRemoved(shadowMargins().toMarginsF());
    const qreal width = std::min(room.width(), kMaxWidth);
    const qreal height = width / kRatio;
    return {room.center().x() - width / 2, room.top(), width, height};
}

// Repeats faceRect's width limit and ratio, then adds the shadow's room above and below. Rounding
// up keeps a fractional face inside the widget: 210.4 becomes 211.
int FamilyCard::heightForWidth(int width) const
{
    const QMargins m = shadowMargins();
    const qreal face = std::min<qreal>(width - m.left() - m.right(), kMaxWidth);
    return int(std::ceil(face / kRatio)) + m.top() + m.bottom();
}

QSize FamilyCard::sizeHint() const
{
    const QMargins m = shadowMargins();
    const int width = int(kMaxWidth) + m.left() + m.right();
    return {width, heightForWidth(width)};
}

// Without an AppStyle this returns the palette's present colour, so changeEvent sees no difference
// and leaves the palette alone.
QColor FamilyCard::onColor() const
{
    const AppStyle *style = ThemeScope::of(this).extensionAs<AppStyle>();
    return style ? style->secondGradient.textColor() : palette().color(QPalette::WindowText);
}

// Puts the gradient's text colour into the card's palette, from which the child widgets inherit.
// setPalette may itself send a PaletteChange, which comes back through changeEvent.
void FamilyCard::applyTheme()
{
    QPalette p = palette();
    const QColor on = onColor();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, on);
    setPalette(p);
    update();
}

void FamilyCard::resizeEvent(QResizeEvent *)
{
    // The content lies inside the face, inset like the card's own padding.
    const QRectF face = faceRect();
    // Margins are measured from the widget's edges, so the right and bottom ones are the distance
    // left beyond the face plus the inset. In a widget 400 wide, a face from 24 to 376 gives 44 on
    // both sides.
    setContentsMargins(int(face.left() + kInset), int(face.top() + kInset), int(width() - face.right() + kInset),
                       int(height() - face.bottom() + kInset));
}

void FamilyCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange ||
        event->type() == QEvent::StyleChange) {
        // This comparison ends the loop with applyTheme: once the palette holds the wanted colour,
        // the PaletteChange it caused does nothing more.
        if (palette().color(QPalette::WindowText) != onColor())
            applyTheme();
    }
    QWidget::changeEvent(event);
}

void FamilyCard::paintEvent(QPaintEvent *)
{
    const AppStyle *style = ThemeScope::of(this).extensionAs<AppStyle>();
    // Without a style there is no gradient to paint, so neither shadow nor face is drawn; the
    // child widgets still paint themselves.
    if (!style)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face = faceRect();
    // The shadow goes first so that the face covers the part beneath it. Both use the same
    // rectangle and radius, which keeps their edges aligned.
    _shadow.paint(painter, face, kCardRadius, {shadow()}, rect());
    painter.fillPath(roundedRect(face, kCardRadius), style->secondGradient.toQGradient(face, layoutDirection()));
}

} // namespace nestara
