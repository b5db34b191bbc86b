/*
 * Paints themed cards and makes one kind of them pressable. CardSurface resolves the theme's card
 * style with a card's own radius and colour, and works out the visible box inside the widget,
 * leaving room for the shadow around it. Card and InkCard both paint through it and set their
 * contents margins to that room plus their padding, so the content lies on the box. InkCard adds
 * the button behaviour of ButtonBase and a slight shrink while held: followPress animates a scale,
 * which ScaleEffect applies to the card and its children together.
 */
#include "platform/widgets/card.h"

#include "platform/widgets/animations.h"
#include "platform/widgets/theme_scope.h"

#include <QEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>

namespace platform::widgets {

CardStyle cardStyle(const ThemeData &t)
{
    CardStyle style{t.cardColor, t.radius, t.cardBorder, {}};
    // Without elevation the shadow list stays empty, whatever shadows the theme lists.
    if (t.cardElevation > 0)
        style.shadows = t.cardShadows;
    return style;
}

CardStyle CardSurface::style(const ThemeData &theme) const
{
    CardStyle s = cardStyle(theme);
    // Tests whether a radius was set, not its value: an explicit 0 gives square corners. Border
    // and shadows stay the theme's.
    if (_radius)
        s.radius = *_radius;
    if (_color)
        s.color = _color(theme);
    return s;
}

QRectF CardSurface::surface(const QWidget *widget, const ThemeData &theme) const
{
    return QRectF(widget->rect()).marginsRemoved(room(theme).toMarginsF());
}

QPainterPath CardSurface::shape(const QWidget *widget, const ThemeData &theme) const
{
    return roundedRect(surface(widget, theme), style(theme).radius);
}

void CardSurface::paint(QPainter &painter, const QWidget *widget, const ThemeData &theme)
{
    const CardStyle s = style(theme);
    const QRectF box = surface(widget, theme);
    painter.setRenderHint(QPainter::Antialiasing);
    // Painted from back to front: the fill covers the shadow beneath the box, and the border goes
    // on top of the fill.
    _shadow.paint(painter, box, s.radius, s.shadows, widget->rect());
    painter.fillPath(roundedRect(box, s.radius), s.color);
    paintInsideBorder(painter, box, s.radius, s.border);
}

// ---- Card ----

Card::Card(QWidget *parent) : QWidget(parent)
{
    registerAccessibility();
    updateMargins();
}

void Card::setPadding(const QMargins &padding)
{
    _padding = padding;
    updateMargins();
}

void Card::setRadius(qreal radius)
{
    _surface.setRadius(radius);
    update();
}

void Card::setColor(ColorPicker color)
{
    _surface.setColor(std::move(color));
    update();
}

// Overwrites the contents margins at each theme change, so a card's inner spacing has to go
// through setPadding to last.
void Card::updateMargins() { setContentsMargins(_surface.room(_theme.of(this)) + _padding); }

void Card::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    _surface.paint(painter, this, _theme.of(this));
}

void Card::changeEvent(QEvent *event)
{
    // A new parent can bring another theme, and with it another shadow room, so the margins are
    // worked out again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) {
        updateMargins();
        update();
    }
    QWidget::changeEvent(event);
}

// ---- ScaleEffect ----

void ScaleEffect::setScale(qreal scale)
{
    // The comparison is relative, which suits scales near 1 but not a scale of 0.
    if (qFuzzyCompare(scale, _scale))
        return;
    _scale = scale;
    update();
}

void ScaleEffect::draw(QPainter *painter)
{
    // At full size the source is drawn directly, without the detour through an offscreen picture.
    if (qFuzzyCompare(_scale, 1.0)) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
    const QRectF bounds = sourceBoundingRect(Qt::LogicalCoordinates);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Moving the centre to the origin and back keeps it in place: at 0.97 a card 200 wide draws in
    // by 3 on both sides.
    painter->translate(bounds.center());
    painter->scale(_scale, _scale);
    painter->translate(-bounds.center());
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

// ---- InkCard ----

InkCard::InkCard(QWidget *parent) : ButtonBase(parent)
{
    pressEffect();
    // Keys press too (Space held, Enter's short press), and the press may end after the key is up.
    connect(this, &QAbstractButton::pressed, this, &InkCard::followPress);
    connect(this, &QAbstractButton::released, this, &InkCard::followPress);
    // Unlike the other buttons, a card also takes the focus when clicked.
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    _scale.setDuration(120);
    _scale.setEasingCurve(QEasingCurve::Linear);
    connect(&_scale, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { pressEffect().setScale(v.toReal()); });
    updateMargins();
}

void InkCard::setPadding(const QMargins &padding)
{
    _padding = padding;
    updateMargins();
}

void InkCard::setRadius(qreal radius)
{
    _surface.setRadius(radius);
    update();
}

qreal InkCard::pressScale() const { return _effect ? _effect->scale() : 1.0; }

ScaleEffect &InkCard::pressEffect()
{
    if (!_effect) {
        _effect = new ScaleEffect(this);
        // The card takes ownership of the effect. A widget has one graphics effect at a time, so
        // this deletes one set earlier.
        setGraphicsEffect(_effect);
    }
    return *_effect;
}

void InkCard::updateMargins() { setContentsMargins(_surface.room(theme()) + _padding); }

QSize InkCard::sizeHint() const
{
    if (layout())
        return layout()->sizeHint();
    // Without a layout the card asks for 80 by 40 inside its margins.
    const QMargins m = contentsMargins();
    return {m.left() + m.right() + 80, m.top() + m.bottom() + 40};
}

QSize InkCard::minimumSizeHint() const { return layout() ? layout()->minimumSize() : QSize(); }
bool InkCard::hasHeightForWidth() const { return layout() && layout()->hasHeightForWidth(); }
int InkCard::heightForWidth(int width) const { return layout() ? layout()->totalHeightForWidth(width) : -1; }

bool InkCard::hitButton(const QPoint &pos) const
{
    // Tests the painted rounded shape, so the shadow's room and the cut corners do not press the
    // card. The base version is not called, so busy is tested again.
    return !isBusy() && _surface.shape(this, theme()).contains(QPointF(pos));
}

void InkCard::followPress()
{
    // The card looks pressed exactly while the pointer holds it down over the card.
    const bool pressed = isDown();
    // Signals and mouse events may both report the same press; without this check the second would
    // restart the animation.
    if (pressed == _pressedLook)
        return;
    _pressedLook = pressed;
    _scale.stop();
    // Starts from the current scale, so a press let go at 0.98 grows from there to 1 without a
    // jump.
    _scale.setStartValue(pressScale());
    _scale.setEndValue(pressed ? 0.97 : 1.0);
    Animations::start(_scale);
}

void InkCard::mousePressEvent(QMouseEvent *event)
{
    ButtonBase::mousePressEvent(event);
    followPress();
}

void InkCard::mouseMoveEvent(QMouseEvent *event)
{
    // The base class lifts the button when the pointer leaves the shape and presses it again on
    // return; the look follows.
    ButtonBase::mouseMoveEvent(event);
    followPress();
}

void InkCard::mouseReleaseEvent(QMouseEvent *event)
{
    ButtonBase::mouseReleaseEvent(event);
    followPress();
}

void InkCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const ThemeData &t = theme();
    _surface.paint(painter, this, t);
    paintInk(painter, _surface.shape(this, t), t.scheme.onSurface);
}

void InkCard::changeEvent(QEvent *event)
{
    // The base class then updates the geometry and repaints, so only the margins are left to do
    // here.
    if (event->type() == QEvent::PaletteChange)
        updateMargins();
    ButtonBase::changeEvent(event);
}

} // namespace platform::widgets
