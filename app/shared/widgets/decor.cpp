/*
 * Provides the decorative pieces of the screens: an icon tile, a gradient panel with a coloured
 * shadow, a section heading and a tappable card. Tile, panel and card take their look from the
 * AppStyle around them and respond to palette changes, so a theme switch needs no rebuilding.
 * Outside a themed tree styleIn gives null and they skip painting or theming; panel and card try
 * again when their parent changes.
 */
#include "app/shared/widgets/decor.h"

#include "app/core/theme/contrast.h"

#include "platform/widgets/animations.h"
#include "platform/widgets/icon.h"
#include "platform/widgets/text.h"
#include "platform/widgets/theme_scope.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QRadialGradient>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace nestara {

using namespace platform::widgets;

namespace {

// The AppStyle in effect, or null while the widget is not yet inside a themed tree.
const AppStyle *styleIn(const QWidget *widget) { return ThemeScope::of(widget).extensionAs<AppStyle>(); }

} // namespace

// ---- IconBadge ----

IconBadge::IconBadge(const QString &icon, const Color &color, qreal size, bool filled, QWidget *parent)
    : QWidget(parent), _icon(icon), _color(color), _size(size), _filled(filled)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The badge is pure decoration: clicks go to whatever it lies on.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

Color IconBadge::accent() const { return AppStyle::of(this).accent(_color); }

QColor IconBadge::tileColor() const
{
    const Color c = accent();
    // A filled badge is a solid accent tile with a contrasting glyph; otherwise the accent colours
    // the glyph and, at 14 percent, the tile.
    return (_filled ? c : withAlpha(c, 0.14)).toQColor();
}

QColor IconBadge::glyphColor() const
{
    const Color c = accent();
    return (_filled ? nestara::onColor(c) : c).toQColor();
}

QSize IconBadge::sizeHint() const
{
    // Rounded up so that a fractional size is not cut off: 40.5 asks for 41 pixels.
    const int edge = int(std::ceil(_size));
    return {edge, edge};
}

void IconBadge::paintEvent(QPaintEvent *)
{
    if (!styleIn(this))
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile(0, 0, _size, _size);
    // Corner and glyph scale with the tile: a size of 40 gives a corner radius of 12.8 and a glyph
    // of 20.
    painter.fillPath(roundedRect(tile, 0.32 * _size), tileColor());
    paintIcon(painter, tile, _icon, 0.5 * _size, glyphColor());
}

void IconBadge::changeEvent(QEvent *event)
{
    // The colours are worked out on each paint, so a repaint is all a new theme needs.
    if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}

// ---- GradientPanel ----

namespace {
constexpr qreal kGlowShadowAlpha = 0.55, kShadowAlpha = 0.28;
constexpr qreal kGlowBlur = 30, kBlur = 32, kShadowDrop = 14;
} // namespace

GradientPanel::GradientPanel(QWidget *child, std::optional<LinearGradient> gradient, const QMargins &padding,
                             std::optional<qreal> radius, QWidget *parent)
    : QWidget(parent), _gradient(std::move(gradient)), _padding(padding), _radius(radius)
{
    setObjectName(QStringLiteral("gradient_panel"));
    auto *l = new QVBoxLayout(this);
    l->addWidget(child);
    applyTheme();
}

GradientPanel::GradientPanel(QWidget *child, LinearGradient AppStyle::*styleGradient, const QMargins &padding,
                             std::optional<qreal> radius, QWidget *parent)
    : GradientPanel(child, std::nullopt, padding, radius, parent)
{
    // The delegated constructor has already themed the panel, but before this member was set.
    // Theming runs again so that text colour and margins match the chosen gradient.
    _styleGradient = styleGradient;
    applyTheme();
}

// A gradient given by the caller wins and stays fixed. Otherwise the member pointer is read from
// the current style, so the panel follows the theme.
LinearGradient GradientPanel::gradient() const { return _gradient ? *_gradient : AppStyle::of(this).*_styleGradient; }

QColor GradientPanel::onColor() const { return gradient().textColor(); }

qreal GradientPanel::radius() const { return _radius ? *_radius : AppStyle::of(this).radius; }

Shadow GradientPanel::shadow() const { return shadowFor(AppStyle::of(this), gradient()); }

Shadow GradientPanel::shadowFor(const AppStyle &style, const LinearGradient &gradient)
{
    // The shadow takes the gradient's first colour, or black when there are no stops. A style with
    // glow makes it stronger.
    const Color first = gradient.stops.empty() ? kBlack : gradient.stops.front();
    return {withAlpha(first, style.glow ? kGlowShadowAlpha : kShadowAlpha).toQColor(), QPointF(0, kShadowDrop),
            style.glow ? kGlowBlur : kBlur, 0};
}

// The visible box is the widget less the room its shadow needs. applyTheme puts the same room into
// the contents margins, which keeps the child inside the box.
QRectF GradientPanel::box() const { return QRectF(rect()).marginsRemoved(shadowRoom({shadow()}).toMarginsF()); }

void GradientPanel::applyTheme()
{
    if (!styleIn(this))
        return;
    // The content inherits the panel's text colour.
    const QColor on = onColor();
    QPalette p = palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, on);
    // This sends a palette change, which leads back here through changeEvent. The second pass sets
    // the same colours, for which Qt sends no further event, so the recursion ends.
    setPalette(p);
    setContentsMargins(shadowRoom({shadow()}) + _padding);
    update();
}

void GradientPanel::paintEvent(QPaintEvent *)
{
    if (!styleIn(this))
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF b = box();
    const qreal r = radius();
    // Painted from back to front: shadow, gradient, highlight, then border. Another order would
    // cover the finer layers.
    _shadow.paint(painter, b, r, {shadow()}, rect());
    const QPainterPath shape = roundedRect(b, r);
    painter.fillPath(shape, gradient().toQGradient(b, layoutDirection()));
    const QColor on = onColor();
    // The highlight sits on the top-end corner: top-left in a right-to-left layout.
    const QPointF corner = isRtl(this) ? b.topLeft() : b.topRight();
    // The reach follows the shorter side: a box of 300 by 100 gets a radius of 110, so the
    // highlight stays near its corner.
    QRadialGradient highlight(corner, 1.1 * std::min(b.width(), b.height()));
    highlight.setColorAt(0, platform::widgets::withAlpha(on, 0.1));
    highlight.setColorAt(1, platform::widgets::withAlpha(on, 0));
    painter.fillPath(shape, highlight);
    paintInsideBorder(painter, b, r, {platform::widgets::withAlpha(on, 0.16), 1});
}

void GradientPanel::changeEvent(QEvent *event)
{
    // A panel made without a parent is left unthemed by its constructor; the parent change gives
    // it its colours and margins once it joins a themed tree.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        applyTheme();
    QWidget::changeEvent(event);
}

// ---- SectionTitle ----

SectionTitle::SectionTitle(const QString &title, const QString &icon, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("section_title"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 20, 4, 8);
    row->setSpacing(8);
    if (!icon.isEmpty())
        row->addWidget(new Icon(icon, 20, this), 0, Qt::AlignVCenter);
    auto *text = new Text(title, &TextTheme::titleMedium, this);
    text->setObjectName(QStringLiteral("section_title_text"));
    text->setWeight(700);
    // The stretch gives the title all the width the icon leaves.
    row->addWidget(text, 1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// ---- TapCard ----

TapCard::TapCard(QWidget *child, std::function<void()> onTap, const QMargins &padding, QWidget *parent)
    : InkCard(parent), _onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("tap_card"));
    setPadding(padding);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0); // the padding is the only inset
    l->addWidget(child);
    _child = child;
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The callback may be empty; a click then does nothing here.
        if (_onTap)
            _onTap();
    });
}

void TapCard::setChild(QWidget *child)
{
    // The old child is deleted at once, which also takes it out of the layout. So `child` must be
    // a different widget, and the old one must not be in the middle of handling an event.
    delete _child;
    _child = child;
    layout()->addWidget(child);
}

void TapCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) {
        // This class sets the corner radius nowhere else; without a style the card keeps the one
        // it has.
        if (const AppStyle *style = styleIn(this))
            setRadius(style->radius);
    }
    InkCard::changeEvent(event);
}

} // namespace nestara
