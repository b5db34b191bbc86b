/*
 * Builds the club's offer cards and paints the family's membership card. An offer card is an
 * ordinary tile card whose subtitle and trailing icon change when the caller says it is locked.
 * The membership card lays its texts out as child widgets and paints the shadow and gradient
 * behind them. Its geometry starts from the shadow: the shadow sets the margins, the margins leave
 * room for the face, and the face places both the painting and the contents. Colours are read from
 * the theme's AppStyle at each use, so a theme change needs a new palette and a repaint but no
 * stored colours.
 */
#include "app/features/content/club/club_cards.h"

#include "app/core/theme/app_theme.h"
#include "app/core/utils/format.h"
#include "app/features/content/club/club_labels.h"
#include "app/features/content/common/content_tiles.h"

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

// The limit itself is enough: an offer for 3 children is locked at 2 and open at 3.
bool isOfferLocked(const ClubOffer &offer, std::int64_t childrenCount) { return childrenCount < offer.minChildren(); }

// The lock is decided by the caller and changes just the look here. No tap handler is passed on,
// so the tile is not made clickable in either state. The returned tile already sits in the layout
// of `list`.
ListTile *addClubOfferCard(QWidget *list, const ClubOffer &offer, bool locked)
{
    QString subtitle = offer.partner() + QStringLiteral(" · ") + labelOf(offerCategories, offer.category());
    if (locked)
        subtitle += QStringLiteral("\nویژه خانواده‌های ") + toPersianDigits(offer.minChildren()) +
                    QStringLiteral(" فرزند و بیشتر");
    // The locked subtitle carries a line break and a second sentence, so it is given one more line
    // than the open one.
    ListTile *tile = addTileCard(list, offer.title(), subtitle, locked ? 3 : 2);
    tile->setLeading(new CircleBadge(QStringLiteral("٪") + toPersianDigits(offer.discountPercent())));
    if (locked) {
        Icon *padlock = glyph(QStringLiteral("lock"), 20, variantColor);
        padlock->setObjectName(QStringLiteral("padlock"));
        tile->setTrailing(padlock);
    }
    return tile;
}

namespace {
constexpr qreal kCardRadius = 24, kShadowAlpha = 0.35, kShadowDrop = 12, kShadowBlur = 24, kInset = 20;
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
    header->addWidget(namedText(QStringLiteral("کارت نستارا"), &TextTheme::titleMedium, "card_title", this), 1);
    column->addLayout(header);
    // The stretch takes the spare height, keeping the header at the top of the face and the name,
    // children and footer at its bottom.
    column->addStretch(1);
    column->addWidget(namedText(face.name, &TextTheme::titleLarge, "card_name", this));
    column->addWidget(namedText(face.children + QStringLiteral(" فرزند · سطح: ") + face.level, &TextTheme::bodyMedium,
                               "card_children", this));
    column->addSpacing(8);
    auto *footer = new QHBoxLayout;
    auto *member = namedText(face.memberId, &TextTheme::bodySmall, "card_member_id", this);
    footer->addWidget(member);
    footer->addStretch(1);
    footer->addWidget(
        namedText(QStringLiteral("کد تأیید: ") + face.verifyCode, &TextTheme::bodySmall, "card_verify_code", this));
    column->addLayout(footer);
    // Called here because the palette must carry the gradient's text colour from the start; later
    // theme changes come through changeEvent().
    applyTheme();
}

Shadow FamilyCard::shadow() const
{
    const AppStyle *style = ThemeScope::of(this).extensionAs<AppStyle>();
    // Without an AppStyle, or with a gradient that has no stops, a default Color stands in, so
    // front() is never called on an empty list.
    const Color first = style && !style->secondGradient.stops.empty() ? style->secondGradient.stops.front() : Color();
    return {withAlpha(first, kShadowAlpha).toQColor(), QPointF(0, kShadowDrop), kShadowBlur, 0};
}

QMargins FamilyCard::shadowMargins() const { return shadowRoom({shadow()}); }

QRectF FamilyCard::faceRect() const
{
    const QRectF room = QRectF(rect()).marginsRemoved(shadowMargins().toMarginsF());
    // A room 600 wide gives a face 440 wide and 440 / 1.7 = 258.8 high, centred across the room. A
    // room 340 wide is used whole and gives a height of 200.
    const qreal width = std::min(room.width(), kMaxWidth);
    const qreal height = width / kRatio;
    return {room.center().x() - width / 2, room.top(), width, height};
}

int FamilyCard::heightForWidth(int width) const
{
    const QMargins m = shadowMargins();
    const qreal face = std::min<qreal>(width - m.left() - m.right(), kMaxWidth);
    // Must agree with faceRect(): the same margins, cap and ratio. Rounding up keeps the fraction
    // inside the widget, so a face 258.8 high gets 259 plus the margins.
    return int(std::ceil(face / kRatio)) + m.top() + m.bottom();
}

QSize FamilyCard::sizeHint() const
{
    // The preferred size is the face at its full width with the shadow's room around it.
    const QMargins m = shadowMargins();
    const int width = int(kMaxWidth) + m.left() + m.right();
    return {width, heightForWidth(width)};
}

QColor FamilyCard::onColor() const
{
    const AppStyle *style = ThemeScope::of(this).extensionAs<AppStyle>();
    return style ? style->secondGradient.textColor() : palette().color(QPalette::WindowText);
}

void FamilyCard::applyTheme()
{
    QPalette p = palette();
    const QColor on = onColor();
    // Child widgets inherit these roles from the card's palette, so its texts can follow the
    // gradient without being coloured one by one.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, on);
    setPalette(p);
    update();
}

void FamilyCard::resizeEvent(QResizeEvent *)
{
    // The content lies inside the face, inset like the card's own padding.
    const QRectF face = faceRect();
    // Measured from the widget's edges, not the face's. In a widget 500 wide with the face from 30
    // to 470, the left margin is 30 + 20 = 50 and the right one 500 - 470 + 20 = 50.
    setContentsMargins(int(face.left() + kInset), int(face.top() + kInset), int(width() - face.right() + kInset),
                       int(height() - face.bottom() + kInset));
}

void FamilyCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange ||
        event->type() == QEvent::StyleChange) {
        // applyTheme() sets the palette, which sends another PaletteChange here. The comparison
        // ends that loop, as the second pass finds the colour already in place. Without an
        // AppStyle onColor() returns the palette's own colour, so nothing is set.
        if (palette().color(QPalette::WindowText) != onColor())
            applyTheme();
    }
    QWidget::changeEvent(event);
}

void FamilyCard::paintEvent(QPaintEvent *)
{
    const AppStyle *style = ThemeScope::of(this).extensionAs<AppStyle>();
    // With no AppStyle there is no gradient to fill with, so the card paints no background; its
    // child texts still draw themselves.
    if (!style)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face = faceRect();
    // The shadow goes down first so that the face covers the part beneath it.
    _shadow.paint(painter, face, kCardRadius, {shadow()}, rect());
    painter.fillPath(roundedRect(face, kCardRadius), style->secondGradient.toQGradient(face, layoutDirection()));
}

} // namespace nestara
