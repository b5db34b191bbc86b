#include "platform/widgets/button.h"

#include "platform/widgets/theme_scope.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace platform::widgets {
namespace {

constexpr qreal kDisabledContent = 0.38;
constexpr qreal kDisabledContainer = 0.12;

QColor disabled(const ThemeData &t, qreal alpha) { return withAlpha(t.scheme.onSurface, alpha); }

void drawLabel(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font, const QColor &color,
               Qt::LayoutDirection direction)
{
    painter.setFont(font);
    painter.setPen(color);
    const QTextOption option = singleLine(Qt::AlignCenter, direction);
    painter.drawText(rect, text, option);
}

} // namespace

// ---- ButtonBase ----

ButtonBase::ButtonBase(QWidget *parent) : QAbstractButton(parent), _ripple(this), _spinner(this)
{
    registerAccessibility();
    connect(this, &QAbstractButton::toggled, this, [this] { notifyAccessibleStateChanged(this); });
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
}

QAccessible::Role ButtonBase::accessibleRole() const
{
    if (!isCheckable())
        return QAccessible::Button;
    return autoExclusive() ? QAccessible::RadioButton : QAccessible::CheckBox;
}

void ButtonBase::addAccessibleState(QAccessible::State &state) const
{
    state.checkable = isCheckable();
    state.checked = isChecked();
    state.pressed = isDown();
    state.busy = _busy;
}

QStringList ButtonBase::accessibleActions() const
{
    return isCheckable() ? QStringList{QAccessibleActionInterface::toggleAction(), QAccessibleActionInterface::pressAction()}
                         : QStringList{QAccessibleActionInterface::pressAction()};
}

void ButtonBase::doAccessibleAction(const QString &)
{
    if (isEnabled() && !_busy)
        click();
}

const ThemeData &ButtonBase::theme() const { return ThemeScope::of(this); }

void ButtonBase::setBusy(bool busy)
{
    if (_busy == busy)
        return;
    _busy = busy;
    _spinner.setRunning(busy);
    setCursor(busy ? Qt::BusyCursor : Qt::PointingHandCursor);
    notifyAccessibleStateChanged(this);
    updateGeometry();
    update();
}

void ButtonBase::paintInk(QPainter &painter, const QPainterPath &shape, const QColor &color) const
{
    if (isEnabled() && !_busy)
        _ripple.paint(painter, shape, color);
}

void ButtonBase::paintBusyCircle(QPainter &painter, const QRectF &rect, const QColor &color) const
{
    paintSpinner(painter, rect, color, 2.2, _spinner.phase());
}

bool ButtonBase::hitButton(const QPoint &pos) const { return !_busy && QAbstractButton::hitButton(pos); }

void ButtonBase::mousePressEvent(QMouseEvent *event)
{
    QAbstractButton::mousePressEvent(event);
    if (isDown())
        _ripple.press(event->position());
}

void ButtonBase::mouseReleaseEvent(QMouseEvent *event)
{
    _ripple.release();
    QAbstractButton::mouseReleaseEvent(event);
}

void ButtonBase::keyPressEvent(QKeyEvent *event)
{
    if (_busy && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        animateClick();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void ButtonBase::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::FontChange:
        updateGeometry();
        update();
        break;
    case QEvent::EnabledChange:
        _ripple.release();
        update();
        break;
    default:
        break;
    }
    QAbstractButton::changeEvent(event);
}

void ButtonBase::enterEvent(QEnterEvent *event)
{
    update();
    QAbstractButton::enterEvent(event);
}

void ButtonBase::leaveEvent(QEvent *event)
{
    update();
    QAbstractButton::leaveEvent(event);
}

// ---- Button ----

Button::Button(Variant variant, const QString &text, QWidget *parent) : ButtonBase(parent), _variant(variant)
{
    setText(text);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
}

void Button::setIconName(const QString &name)
{
    _icon = name;
    updateGeometry();
    update();
}

QFont Button::labelFont() const
{
    const ThemeData &t = theme();
    const int weight = _variant == Variant::Text ? 700 : 600;
    return fontFor(t, t.text.labelLarge.size + 1, weight);
}

QSize Button::sizeHint() const
{
    const qreal label = QFontMetricsF(labelFont()).horizontalAdvance(text());
    const bool leading = !_icon.isEmpty() || isBusy();
    const qreal side = _variant == Variant::Text ? 14 : 24;
    const qreal width = label + 2 * side + (leading ? 18 + 8 - (_variant == Variant::Text ? 0 : 8) : 0);
    return {int(std::ceil(std::max(width, 64.0))), 48};
}

Button::Colors Button::colors() const
{
    const ThemeData &t = theme();
    const bool on = isEnabled();
    switch (_variant) {
    case Variant::Filled:
        return on ? Colors{t.filledButtonBackground, t.filledButtonForeground, {}}
                  : Colors{t.filledButtonDisabledBackground, t.filledButtonDisabledForeground, {}};
    case Variant::Tonal:
        return on ? Colors{t.scheme.secondaryContainer, t.scheme.onSecondaryContainer, {}}
                  : Colors{disabled(t, kDisabledContainer), disabled(t, kDisabledContent), {}};
    case Variant::Outlined:
        return on ? Colors{Qt::transparent, t.outlinedButtonForeground, {t.outlinedButtonOutline, t.outlinedButtonOutlineWidth}}
                  : Colors{Qt::transparent, disabled(t, kDisabledContent), {disabled(t, kDisabledContainer), t.outlinedButtonOutlineWidth}};
    case Variant::Text:
        return {Qt::transparent, on ? t.textButtonForeground : disabled(t, kDisabledContent), {}};
    }
    return {};
}

void Button::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData &t = theme();
    const Colors c = colors();
    const QRectF box = QRectF(rect()).adjusted(0, 4, 0, -4); // 40 visible within a 48 target
    const qreal radius = _variant == Variant::Text ? box.height() / 2 : t.controlRadius;
    const QPainterPath shape = roundedRect(box, radius);
    if (c.background.alpha() > 0)
        painter.fillPath(shape, c.background);
    paintInsideBorder(painter, box, radius, c.outline);
    paintInk(painter, shape, c.foreground);

    const QFont font = labelFont();
    const qreal labelWidth = QFontMetricsF(font).horizontalAdvance(text());
    const bool leading = !_icon.isEmpty() || isBusy();
    const qreal content = labelWidth + (leading ? 18 + 8 : 0);
    const bool rtl = isRtl(this);
    QRectF row(box.center().x() - content / 2, box.top(), content, box.height());
    if (leading) {
        const QRectF iconBox = startAligned(row, 18, rtl);
        if (isBusy())
            paintBusyCircle(painter, iconBox.adjusted(0, (iconBox.height() - 18) / 2, 0, -(iconBox.height() - 18) / 2), c.foreground);
        else
            paintIcon(painter, iconBox, _icon, 18, c.foreground);
        row = endAligned(row, labelWidth, rtl);
    }
    drawLabel(painter, row.adjusted(-2, 0, 2, 0), text(), font, c.foreground, layoutDirection());
}

// ---- IconButton ----

IconButton::IconButton(const QString &iconName, const QString &label, QWidget *parent)
    : ButtonBase(parent), _icon(iconName)
{
    setAccessibleName(label);
    setToolTip(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void IconButton::setVariant(Variant variant)
{
    _variant = variant;
    update();
}

void IconButton::setIconName(const QString &name)
{
    _icon = name;
    update();
}

void IconButton::setIconStyle(IconStyle style)
{
    _style = style;
    update();
}

void IconButton::setMirrored(bool mirrored)
{
    _mirrored = mirrored;
    update();
}

void IconButton::setColor(ColorPicker picker)
{
    _color = std::move(picker);
    update();
}

void IconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData &t = theme();
    const qreal edge = std::min(40, std::min(width(), height()));
    const QRectF box(width() / 2.0 - edge / 2, height() / 2.0 - edge / 2, edge, edge);
    const QPainterPath shape = roundedRect(box, edge / 2);
    QColor background = Qt::transparent, foreground = t.scheme.onSurfaceVariant;
    if (_variant == Variant::Filled) {
        background = t.scheme.primary;
        foreground = t.scheme.onPrimary;
    } else if (_variant == Variant::Tonal) {
        background = t.scheme.secondaryContainer;
        foreground = t.scheme.onSecondaryContainer;
    }
    if (_color)
        foreground = _color(t);
    if (!isEnabled()) {
        background = background.alpha() ? disabled(t, kDisabledContainer) : background;
        foreground = disabled(t, kDisabledContent);
    }
    if (background.alpha() > 0)
        painter.fillPath(shape, background);
    paintInk(painter, shape, foreground);
    if (isBusy())
        paintBusyCircle(painter, box.adjusted(10, 10, -10, -10), foreground);
    else
        paintIcon(painter, box, _icon, 24, foreground, _style, _mirrored && isRtl(this));
}

// ---- ExtendedFab ----

ExtendedFab::ExtendedFab(const QString &iconName, const QString &text, QWidget *parent)
    : ButtonBase(parent), _icon(iconName)
{
    setText(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

std::vector<Shadow> ExtendedFab::shadows() const
{
    const QColor shadow = theme().scheme.shadow;
    return {{withAlpha(shadow, 0.22), {0, 1}, 3, 0}, {withAlpha(shadow, 0.14), {0, 4}, 10, 0}};
}

QRectF ExtendedFab::surface() const { return QRectF(rect()).marginsRemoved(shadowRoom(shadows()).toMarginsF()); }

QSize ExtendedFab::sizeHint() const
{
    const ThemeData &t = theme();
    const qreal label = QFontMetricsF(fontFor(t, t.text.labelLarge.size + 1, 700)).horizontalAdvance(text());
    const QMargins room = shadowRoom(shadows());
    return {int(std::ceil(16 + 24 + 12 + label + 20)) + room.left() + room.right(), 56 + room.top() + room.bottom()};
}

void ExtendedFab::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData &t = theme();
    const QRectF box = surface();
    const bool on = isEnabled();
    const QColor background = on ? t.scheme.primaryContainer : disabled(t, kDisabledContainer);
    const QColor foreground = on ? t.scheme.onPrimaryContainer : disabled(t, kDisabledContent);
    if (on)
        _shadow.paint(painter, box, 16, shadows(), rect());
    const QPainterPath shape = roundedRect(box, 16);
    painter.fillPath(shape, background);
    paintInk(painter, shape, foreground);
    const bool rtl = isRtl(this);
    const QRectF inner = box.adjusted(16, 0, -16, 0).adjusted(rtl ? 4 : 0, 0, rtl ? 0 : -4, 0);
    const QRectF iconBox = startAligned(inner, 24, rtl);
    if (isBusy())
        paintBusyCircle(painter, iconBox.adjusted(2, (iconBox.height() - 20) / 2, -2, -(iconBox.height() - 20) / 2), foreground);
    else
        paintIcon(painter, iconBox, _icon, 24, foreground);
    const QRectF label = endAligned(inner, inner.width() - 24 - 12, rtl);
    drawLabel(painter, label, text(), fontFor(t, t.text.labelLarge.size + 1, 700), foreground, layoutDirection());
}

} // namespace platform::widgets
