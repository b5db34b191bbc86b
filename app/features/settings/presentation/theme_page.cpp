/*
 * Lets the user choose the app's theme from cards that each paint a small preview, or leave the
 * choice to the device. A press goes to choosePalette, and the watched theme id comes back through
 * markSelection, which marks the matching card or the automatic row. The group chips only decide
 * which cards are in the grid; setGroup takes them all out and puts the matching ones back. Chips,
 * cards and grid must exist before the first setGroup and before the watch starts.
 */
#include "app/features/settings/presentation/theme_page.h"

#include "app/core/router/app_router.h"
#include "app/core/theme/app_theme.h"
#include "app/core/theme/theme_cache.h"
#include "app/core/theme/theme_controller.h"
#include "app/core/widgets/theme_sheet.h"

#include "platform/widgets/ratio_grid_layout.h"
#include "platform/widgets/card.h"
#include "platform/widgets/chip.h"
#include "platform/widgets/flow_layout.h"
#include "platform/widgets/icon.h"
#include "platform/widgets/list_tile.h"
#include "platform/widgets/theme_scope.h"
#include "platform/widgets/top_bar.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace nestara {

using namespace platform::widgets;

namespace {

// The same id is sent when the automatic row is pressed and looked for in markSelection, so the
// two must stay equal.
const QString kAutoId = QStringLiteral("auto");

// Sizes are in pixels rather than points, because the preview places its text in lines of fixed
// pixel height.
QFont sized(const QString &family, int pixels, QFont::Weight weight = QFont::Normal)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

} // namespace

// ---- ThemeCard ----

ThemeCard::ThemeCard(platform::state::Container &container, const AppPalette &palette, QWidget *parent)
    : QAbstractButton(parent), _container(container), _palette(palette)
{
    setCheckable(true);
    setObjectName(QStringLiteral("themeCard_") + palette.id.toString());
    setAccessibleName(QStringLiteral("تم ") + palette.name.toString());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// Both radii follow the palette within limits. A radius of 16 gives 16 outside and 8 inside, 40
// gives 22 and 12, and 0 still gives 2 for both.
qreal ThemeCard::outerRadius() const { return std::clamp(_palette.radius, 2.0, 22.0); }
qreal ThemeCard::innerRadius() const { return std::clamp(_palette.radius / 2, 2.0, 12.0); }

void ThemeCard::changeEvent(QEvent *event)
{
    // The preview keeps its own colours, but the font family, the press tint and the checked
    // outline come from the current theme, so the card is painted again.
    if (event->type() == QEvent::PaletteChange)
        update();
    QAbstractButton::changeEvent(event);
}

void ThemeCard::paintEvent(QPaintEvent *)
{
    // The preview uses the palette's own theme, whatever palette is current.
    const auto theme = _container.read(themeCacheProvider)->of(_palette);
    const AppStyle &style = theme->style();
    const AppColorScheme &scheme = theme->scheme();
    const ThemeData &current = ThemeScope::of(this);
    const QColor on = style.heroGradient.textColor();
    const qreal r1 = outerRadius();
    const qreal r2 = innerRadius();
    const QString family = current.fontFamily;

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The widest outline is 3 and is drawn centred on this edge, so an inset of 1.5 keeps its
    // outer half inside the widget.
    const QRectF card = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QPainterPath shape;
    shape.addRoundedRect(card, r1, r1);
    p.fillPath(shape, scheme.surface.toQColor());
    // The clip keeps the preview within the rounded corners. It is saved here so that the restore
    // below can lift it before the outline is drawn.
    p.save();
    p.setClipPath(shape);

    const QRectF inner = card.adjusted(10, 10, -10, -10);
    const qreal fixed = 8 + 8 + 26 + 8 + 22 + 18; // gaps, pill, name and description lines
    // The fixed parts take 90; the rest is split 4 to 3 between hero and accent strip. An inner
    // height of 230 leaves 140, so a share is 20, the hero 80 and the tiles 60. Below 90 the share
    // is zero, both strips collapse and the clip cuts off what runs over.
    const qreal share = std::max(0.0, inner.height() - fixed) / 7;
    const bool rtl = layoutDirection() == Qt::RightToLeft;

    // Hero strip.
    const QRectF hero(inner.left(), inner.top(), inner.width(), share * 4);
    p.setPen(Qt::NoPen);
    p.setBrush(style.heroGradient.toQGradient(hero, layoutDirection()));
    p.drawRoundedRect(hero, r2, r2);
    const QRectF heroContent = hero.adjusted(10, 10, -10, -10);
    const QRectF sparkle(rtl ? heroContent.right() - 18 : heroContent.left(), heroContent.top(), 18, 18);
    paintIcon(p, sparkle, QStringLiteral("auto_awesome"), 18, on);
    p.setFont(sized(family, 13, QFont::ExtraBold));
    p.setPen(on);
    // The greeting fills the space beside the sparkle with a gap of 6. Starting 2 higher with a
    // height of 22 puts its middle 9 below the top, level with the middle of the 18-high icon.
    const QRectF greeting = rtl ? QRectF(heroContent.left(), heroContent.top() - 2, sparkle.left() - 6 - heroContent.left(), 22)
                                : QRectF(sparkle.right() + 6, heroContent.top() - 2, heroContent.right() - sparkle.right() - 6, 22);
    // The painter follows the widget's direction: leading is the right edge in a right-to-left layout.
    p.drawText(greeting, Qt::AlignVCenter | Qt::AlignLeading, QStringLiteral("سلام!"));
    if (isChecked()) {
        const QRectF check(rtl ? heroContent.left() : heroContent.right() - 20, heroContent.top(), 20, 20);
        paintIcon(p, check, QStringLiteral("check_circle"), 20, on);
    }

    // Accent strip: coral, violet and blue.
    const qreal tileWidth = (inner.width() - 12) / 3;
    const qreal tilesTop = hero.bottom() + 8;
    for (int i = 0; i < 3; ++i) {
        // Three tiles and two gaps of 6 fill the width: 192 gives tiles of 60 at offsets 0, 66 and
        // 132. Right to left counts from the right edge, so the first accent is at the leading
        // side in both directions.
        const qreal x = rtl ? inner.right() - (i + 1) * tileWidth - i * 6 : inner.left() + i * (tileWidth + 6);
        const QRectF tile(x, tilesTop, tileWidth, share * 3);
        const qreal bw = style.cardBorder.width;
        p.setBrush(style.surface.toQColor());
        // A pen of width zero would still draw a hairline in Qt, so a palette without a card
        // border gets no pen at all.
        p.setPen(bw > 0 ? QPen(style.cardBorder.color.toQColor(), bw) : Qt::NoPen);
        // The stroke is centred on the path, so half the border width is taken off each side to
        // keep the border within the tile.
        p.drawRoundedRect(tile.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), r2, r2);
        // The accents are read from index 1 to 3; the first entry is skipped and the palette's
        // style needs at least four.
        paintIcon(p, tile, QStringLiteral("favorite"), 18, style.accents[std::size_t(i + 1)].toQColor());
    }

    // The primary pill.
    const QRectF pill(inner.left(), tilesTop + share * 3 + 8, inner.width(), 26);
    p.setPen(Qt::NoPen);
    p.setBrush(scheme.primary.toQColor());
    p.drawRoundedRect(pill, r2, r2);
    p.setFont(sized(family, 12, QFont::Bold));
    p.setPen(scheme.onPrimary.toQColor());
    p.drawText(pill, Qt::AlignCenter, QStringLiteral("انتخاب"));

    // Name and description, one line each.
    const Qt::Alignment start = Qt::AlignVCenter | Qt::AlignLeading;
    QFont nameFont = sized(family, 15, QFont::ExtraBold);
    p.setFont(nameFont);
    p.setPen(scheme.onSurface.toQColor());
    const QRectF nameRect(inner.left(), pill.bottom() + 8, inner.width(), 22);
    // The text is shortened to the line's width with the metrics of the font that draws it, so a
    // long name ends in an ellipsis and does not run past the edge.
    p.drawText(nameRect, start, QFontMetrics(nameFont).elidedText(_palette.name.toString(), Qt::ElideRight, int(nameRect.width())));
    QFont descriptionFont = sized(family, 12);
    p.setFont(descriptionFont);
    p.setPen(scheme.onSurfaceVariant.toQColor());
    const QRectF descriptionRect(inner.left(), nameRect.bottom(), inner.width(), 18);
    p.drawText(descriptionRect, start,
               QFontMetrics(descriptionFont).elidedText(_palette.description.toString(), Qt::ElideRight, int(descriptionRect.width())));
    // Without the clip the outline keeps its full width; clipped, the half outside the card's edge
    // would be lost.
    p.restore();

    // Press and focus feedback, then the outline on the card's edge.
    if (isDown() || hasFocus() || underMouse()) {
        QColor ink = current.scheme.onSurface;
        // A press tints more strongly than focus or hover, and it wins when several of them apply.
        ink.setAlphaF(isDown() ? 0.12 : 0.05);
        p.fillPath(shape, ink);
    }
    p.setBrush(Qt::NoBrush);
    // The checked outline uses the current theme's primary colour, so the mark looks the same on
    // every card; an unchecked card keeps the outline of its own palette.
    if (isChecked())
        p.setPen(QPen(current.scheme.primary, 3));
    else
        p.setPen(QPen(scheme.outline.toQColor(), 1));
    p.drawRoundedRect(card, r1, r1);
}

// ---- ThemePage ----

ThemePage::ThemePage(const PageContext &context, QWidget *parent)
    : Page(context,
           {.title = QStringLiteral("ظاهر و تم برنامه"), .back = Back::Pop, .backFallback = routes::kHome,
            .contentWidth = kWideContentWidth},
           parent)
{
    setObjectName(QStringLiteral("themePage"));
    scrollArea()->setObjectName(QStringLiteral("themePageScroll"));
    addSection(automaticOption());
    addSection(groupFilter());
    addSection(paletteGrid());
    addBodyStretch();

    // paletteGrid only creates the cards. This first call, with no group, is what puts them into
    // the layout and checks the first chip.
    setGroup(std::nullopt);
    watch(themeControllerProvider, [this](const QString &id) { markSelection(id); });
}

QWidget *ThemePage::automaticOption()
{
    auto *card = new Card;
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *row = new ListTile(QStringLiteral("هماهنگ با دستگاه"), QStringLiteral("روشن یا تیره، طبق تنظیمات دستگاه"));
    row->setObjectName(QStringLiteral("autoThemeRow"));
    row->setLeadingIcon(QStringLiteral("brightness_auto"));
    _autoCheck = new Icon(QStringLiteral("check_circle"), 24);
    _autoCheck->setObjectName(QStringLiteral("autoThemeCheck"));
    _autoCheck->setColor([](const ThemeData &t) { return t.scheme.primary; });
    row->setTrailing(_autoCheck);
    // The row does not show its own check mark here; it appears when the watched theme id changes
    // to the automatic one.
    connect(row, &QAbstractButton::clicked, this, [this, row] { choosePalette(container(), row, kAutoId); });
    layout->addWidget(row);
    return card;
}

QWidget *ThemePage::groupFilter()
{
    auto *chips = new QWidget;
    const auto &spacing = ThemeScope::of(this).spacing;
    auto *flow = new FlowLayout(chips, spacing.s, spacing.xs);
    auto addChip = [&](const QString &label, std::optional<ThemeGroup> group) {
        auto *chip = new ChoiceChip(label, chips);
        chip->setObjectName(group ? QStringLiteral("groupChip_") + label : QStringLiteral("groupChip_all"));
        flow->addWidget(chip);
        _chips.push_back(chip);
        // The group is captured by value because the click comes long after this function and its
        // locals are gone.
        connect(chip, &QAbstractButton::clicked, this, [this, group] { setGroup(group); });
    };
    addChip(QStringLiteral("همه"), std::nullopt);
    for (ThemeGroup group : {ThemeGroup::light, ThemeGroup::dark, ThemeGroup::soft, ThemeGroup::neon, ThemeGroup::bold,
                             ThemeGroup::kids, ThemeGroup::luxe})
        addChip(label(group), group);
    return chips;
}

QWidget *ThemePage::paletteGrid()
{
    auto *grid = new QWidget;
    // Two columns are only the start; resizeEvent sets the number again from the page's width.
    _grid = new RatioGridLayout(2, 0.74, grid);
    _grid->setGap(ThemeScope::of(this).spacing.m);
    for (const AppPalette &palette : appPalettes) {
        auto *card = new ThemeCard(container(), palette, grid);
        connect(card, &QAbstractButton::clicked, this,
                [this, card, id = palette.id.toString()] { choosePalette(container(), card, id); });
        _cards.push_back(card);
    }
    return grid;
}

void ThemePage::setGroup(std::optional<ThemeGroup> group)
{
    _group = group;
    for (std::size_t i = 0; i < _chips.size(); ++i) {
        // Chip 0 stands for no group, and chip i for the group whose enum value is i - 1. The list
        // in groupFilter must therefore follow the enum's order from zero: a group with value 1
        // checks chip 2.
        const bool selected = i == 0 ? !group : group && int(*group) == int(i) - 1;
        _chips[i]->setChecked(selected);
    }
    // takeAt hands over the layout item, which has to be deleted. The card inside is not deleted
    // with it: it stays a child of the grid widget and in _cards.
    while (QLayoutItem *item = _grid->takeAt(0))
        delete item;
    // Adding the matching cards again in their fixed order closes the gaps left by hidden ones and
    // keeps the palettes' sequence in each group.
    for (ThemeCard *card : _cards) {
        const bool shown = !group || card->palette().groups.contains(*group);
        card->setVisible(shown);
        if (shown)
            _grid->addWidget(card);
    }
}

std::vector<ThemeCard *> ThemePage::visibleCards() const
{
    std::vector<ThemeCard *> shown;
    // isHidden tells whether setGroup hid the card itself. isVisible would also be false while the
    // page is not on screen, and the result would then be empty.
    for (ThemeCard *card : _cards)
        if (!card->isHidden())
            shown.push_back(card);
    return shown;
}

int ThemePage::columns() const { return _grid->columns(); }

void ThemePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The limit itself still gives two columns; four need a width above it.
    _grid->setColumns(event->size().width() > kWideColumnsAbove ? 4 : 2);
}

void ThemePage::markSelection(const QString &id)
{
    _autoCheck->setVisible(id == kAutoId);
    // The automatic id unchecks the cards unless a palette has that very id, so the check mark on
    // the row is then the only sign of the selection.
    for (ThemeCard *card : _cards)
        card->setChecked(card->palette().id == id);
}

} // namespace nestara
