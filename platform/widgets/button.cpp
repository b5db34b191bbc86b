/*
 * Builds the painted buttons on QAbstractButton, which keeps the down and checked state and emits
 * the clicks. ButtonBase handles input, the busy state, the ripple and what screen readers are
 * told, while its subclasses measure and paint themselves. A mouse press must pass hitButton,
 * which refuses while busy; only then does the ripple start, and paintInk draws it over the
 * background and under the icon and label. Colours and metrics are looked up in the widget's theme
 * when needed rather than copied into the button. sizeHint and paintEvent of a class add up the
 * same metrics, so change them together.
 */
#include "platform/widgets/button.h"

#include "platform/widgets/theme_scope.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <array>
#include <cmath>

namespace platform::widgets {

namespace {

// Qt repaints a button at once when it is pressed and when it is released (by the mouse or a key),
// and with it everything else waiting to be painted in the window (a page's entering sections, a
// card's first shadow), inside that event. Updates are held off meanwhile: the button's new look
// is as soon on screen from the next frame. A button whose updates are already off is left so.
class HeldRepaint {
public:
    explicit HeldRepaint(QWidget *button) : _button(button), _held(button->updatesEnabled())
    {
        if (_held)
            button->setUpdatesEnabled(false);
    }
    ~HeldRepaint()
    {
        // Turning updates back on makes Qt schedule an update of the button, which makes up for
        // the repaints dropped meanwhile. The pointer is null if a handler deleted the button
        // during the event.
        if (_held && _button)
            _button->setUpdatesEnabled(true);
    }
    HeldRepaint(const HeldRepaint &) = delete;
    HeldRepaint &operator=(const HeldRepaint &) = delete;

private:
    QPointer<QWidget> _button;
    // Remembers who turned updates off: in nested holds the inner one finds them off already and
    // leaves the outermost to restore them.
    const bool _held;
};

constexpr qreal kDisabledContent = 0.38;
constexpr qreal kDisabledContainer = 0.12;

// The theme's onSurface colour thinned to `alpha`. Only the extended button needs it; the other
// two take their disabled colours from their style.
QColor disabled(const ThemeData &t, qreal alpha) { return withAlpha(t.scheme.onSurface, alpha); }

// Each variant's style, in the order of the variant enums.
constexpr std::array kButtonStyles{&ButtonStyles::filled, &ButtonStyles::tonal, &ButtonStyles::outlined,
                                   &ButtonStyles::text};
// Text is the last variant with value 3, so four entries are needed. style() indexes the array by
// the enum value without a range check.
static_assert(kButtonStyles.size() == std::size_t(Button::Variant::Text) + 1);
constexpr std::array kIconButtonStyles{&IconButtonStyles::standard, &IconButtonStyles::filled, &IconButtonStyles::tonal};
static_assert(kIconButtonStyles.size() == std::size_t(IconButton::Variant::Tonal) + 1);

void drawLabel(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font, const QColor &color,
               Qt::LayoutDirection direction)
{
    painter.setFont(font);
    painter.setPen(color);
    // The direction is passed in because the painter's text option would not otherwise follow the
    // widget's layout direction.
    const QTextOption option = singleLine(Qt::AlignCenter, direction);
    painter.drawText(rect, text, option);
}

} // namespace

// ---- ButtonBase ----

ButtonBase::ButtonBase(QWidget *parent) : QAbstractButton(parent), _ripple(this), _spinner(this)
{
    registerAccessibility();
    connect(this, &QAbstractButton::toggled, this, [this] { notifyAccessibleStateChanged(this); });
    // Reached by Tab only, so a mouse click leaves the focus where it was, for example in a text
    // field.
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

// The action's name is not needed: click() also toggles a checkable button, so press and toggle
// come to the same. click() does not ask hitButton, so busy has to be tested here.
void ButtonBase::doAccessibleAction(const QString &)
{
    if (isEnabled() && !_busy)
        click();
}

const ThemeData &ButtonBase::theme() const { return _theme.of(this); }

void ButtonBase::setBusy(bool busy)
{
    if (_busy == busy)
        return;
    // Set before the notification and the geometry update, since addAccessibleState and a
    // subclass's sizeHint read it.
    _busy = busy;
    _spinner.setRunning(busy);
    setCursor(busy ? Qt::BusyCursor : Qt::PointingHandCursor);
    notifyAccessibleStateChanged(this);
    // A Button without an icon grows when busy, as the circle needs the leading room an icon would
    // take.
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

// Qt asks this on press, move and release, so a press begun before the button turned busy ends
// without a click.
bool ButtonBase::hitButton(const QPoint &pos) const { return !_busy && QAbstractButton::hitButton(pos); }

void ButtonBase::mousePressEvent(QMouseEvent *event)
{
    {
        // The hold ends before the ripple starts, because Qt ignores update() on a widget whose
        // updates are off.
        const HeldRepaint held(this);
        QAbstractButton::mousePressEvent(event);
    }
    // The button is down only if the base class took the press: another mouse button, or a press
    // while busy, starts no ripple.
    if (isDown())
        _ripple.press(event->position());
}

void ButtonBase::mouseReleaseEvent(QMouseEvent *event)
{
    // Comes before the base call, which runs the click's handlers; after them the button may no
    // longer exist.
    _ripple.release();
    // Held over the click's handlers too: Qt repaints the released button just before it emits
    // the click. A handler may close the page and the button with it.
    const HeldRepaint held(this);
    QAbstractButton::mouseReleaseEvent(event);
}

void ButtonBase::keyPressEvent(QKeyEvent *event)
{
    if (_busy && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // Accepted though nothing happens, so the key does not travel on to a parent that would
        // act on it.
        event->accept();
        return;
    }
    const HeldRepaint held(this);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Shows the button down at once and clicks from a timer shortly after, so the click's
        // handlers run outside this event and its hold.
        animateClick();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void ButtonBase::keyReleaseEvent(QKeyEvent *event)
{
    const HeldRepaint held(this); // a click by Space
    QAbstractButton::keyReleaseEvent(event);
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
        // A button disabled in the middle of a press may not get the release that would end its
        // ripple.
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
    // The hint's width is a minimum that a layout may stretch; the height is fixed.
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
}

void Button::setIconName(const QString &name)
{
    _icon = name;
    updateGeometry();
    update();
}

// Gives a reference into the current theme: use it within the call and do not keep it across a
// theme change.
const ButtonStyle &Button::style() const { return theme().buttons.*kButtonStyles[std::size_t(_variant)]; }

QFont Button::labelFont() const
{
    const ButtonMetrics &m = style().metrics;
    return fontFor(theme(), m.labelSize, m.labelWeight);
}

QSize Button::sizeHint() const
{
    const bool leading = hasLeading();
    // The key holds whatever can change the result. The variant is missing from it because it is
    // set only in the constructor.
    return _sizeHint.get({&theme(), text(), leading}, [&] {
        const ButtonMetrics &m = style().metrics;
        const qreal label = QFontMetricsF(labelFont()).horizontalAdvance(text());
        // With a label of 50.3 and a padding of 24, a button without an icon needs 98.3, rounded
        // up to 99 so the text is not cut. With an icon, iconPadding replaces the padding on the
        // leading side.
        const qreal width = label + m.padding + (leading ? m.iconPadding + m.iconSize + m.iconGap : m.padding);
        return QSize(int(std::ceil(std::max(width, qreal(m.minWidth)))), m.height);
    });
}

void Button::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ButtonStyle &s = style();
    const ButtonMetrics &m = s.metrics;
    const bool on = isEnabled();
    const QColor &background = on ? s.background : s.disabledBackground;
    const QColor &foreground = on ? s.foreground : s.disabledForeground;
    // A height of 48 with a box of 40 leaves 4 above and 4 below, which take clicks but stay
    // unpainted.
    const qreal inset = (height() - m.boxHeight) / 2.0; // the visible box within the touch target
    const QRectF box = QRectF(rect()).adjusted(0, inset, 0, -inset);
    const qreal radius = m.pill ? box.height() / 2 : theme().controlRadius;
    const QPainterPath shape = roundedRect(box, radius);
    if (background.alpha() > 0)
        painter.fillPath(shape, background);
    paintInsideBorder(painter, box, radius, {on ? s.outline.color : s.disabledOutline, s.outline.width});
    paintInk(painter, shape, foreground);

    const QFont font = labelFont();
    const qreal labelWidth = QFontMetricsF(font).horizontalAdvance(text());
    const bool leading = hasLeading();
    // Icon, gap and label are centred as one group: with 18, 8 and 60 the group is 86 wide and
    // starts 43 before the box's centre.
    const qreal content = labelWidth + (leading ? m.iconSize + m.iconGap : 0);
    const bool rtl = isRtl(this);
    QRectF row(box.center().x() - content / 2, box.top(), content, box.height());
    if (leading) {
        const QRectF iconBox = startAligned(row, m.iconSize, rtl);
        // The icon's box is as tall as the button's box; trimming it above and below makes a
        // square for the circle.
        const qreal around = (iconBox.height() - m.iconSize) / 2;
        if (isBusy())
            paintBusyCircle(painter, iconBox.adjusted(0, around, 0, -around), foreground);
        else
            paintIcon(painter, iconBox, _icon, m.iconSize, foreground);
        // The label takes the far end of the group, which leaves exactly iconGap between it and
        // the icon.
        row = endAligned(row, labelWidth, rtl);
    }
    // Two pixels of slack on both sides absorb rounding in the measured width; being centred, the
    // text does not move.
    drawLabel(painter, row.adjusted(-2, 0, 2, 0), text(), font, foreground, layoutDirection());
}

// ---- IconButton ----

IconButton::IconButton(const QString &iconName, const QString &label, QWidget *parent)
    : ButtonBase(parent), _icon(iconName)
{
    // text() stays empty here, so the label is given as the accessible name instead.
    setAccessibleName(label);
    setToolTip(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void IconButton::setVariant(Variant variant)
{
    _variant = variant;
    updateGeometry();
    update();
}

const IconButtonStyle &IconButton::style() const
{
    return theme().iconButtons.*kIconButtonStyles[std::size_t(_variant)];
}

// Size depends on the variant alone, so this setter and the three below repaint without a new
// layout.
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
    // Called again at each paint of an enabled button, so the colour follows the theme. Whatever
    // the picker captures must live as long as it is set here.
    _color = std::move(picker);
    update();
}

QSize IconButton::sizeHint() const
{
    const int size = style().metrics.size;
    return {size, size};
}

void IconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const IconButtonStyle &s = style();
    const IconButtonMetrics &m = s.metrics;
    // The circle shrinks with a widget smaller than boxSize, so it is not cut off at the edges.
    const qreal edge = std::min(m.boxSize, std::min(width(), height()));
    const QRectF box(width() / 2.0 - edge / 2, height() / 2.0 - edge / 2, edge, edge);
    const QPainterPath shape = roundedRect(box, edge / 2);
    const bool on = isEnabled();
    const QColor &background = on ? s.background : s.disabledBackground;
    const QColor foreground = on ? (_color ? _color(theme()) : s.foreground) : s.disabledForeground;
    if (background.alpha() > 0)
        painter.fillPath(shape, background);
    paintInk(painter, shape, foreground);
    if (isBusy())
        paintBusyCircle(painter, box.adjusted(m.busyInset, m.busyInset, -m.busyInset, -m.busyInset), foreground);
    else
        paintIcon(painter, box, _icon, m.iconSize, foreground, _style, _mirrored && isRtl(this));
}

// ---- ExtendedFab ----

ExtendedFab::ExtendedFab(const QString &iconName, const QString &text, QWidget *parent)
    : ButtonBase(parent), _icon(iconName)
{
    setText(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// sizeHint, surface and paintEvent all use this list: the room added around the button must equal
// the room taken off again when painting.
std::vector<Shadow> ExtendedFab::shadows() const
{
    const QColor shadow = theme().scheme.shadow;
    return {{withAlpha(shadow, 0.22), {0, 1}, 3, 0}, {withAlpha(shadow, 0.14), {0, 4}, 10, 0}};
}

QRectF ExtendedFab::surface() const { return QRectF(rect()).marginsRemoved(shadowRoom(shadows()).toMarginsF()); }

QFont ExtendedFab::labelFont() const
{
    const FabMetrics &m = theme().fab;
    return fontFor(theme(), m.labelSize, m.labelWeight);
}

QSize ExtendedFab::sizeHint() const
{
    // Icon and gap are always counted, so turning busy does not change the width.
    return _sizeHint.get({&theme(), text()}, [this] {
        const FabMetrics &m = theme().fab;
        const qreal label = QFontMetricsF(labelFont()).horizontalAdvance(text());
        const QMargins room = shadowRoom(shadows());
        return QSize(int(std::ceil(m.paddingStart + m.iconSize + m.iconGap + label + m.paddingEnd)) + room.left() +
                         room.right(),
                     m.height + room.top() + room.bottom());
    });
}

void ExtendedFab::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData &t = theme();
    const FabMetrics &m = t.fab;
    const QRectF box = surface();
    const bool on = isEnabled();
    const QColor background = on ? t.scheme.primaryContainer : disabled(t, kDisabledContainer);
    const QColor foreground = on ? t.scheme.onPrimaryContainer : disabled(t, kDisabledContent);
    // A disabled button drops its shadow but keeps the room for it, so the box neither moves nor
    // resizes.
    if (on)
        _shadow.paint(painter, box, m.radius, shadows(), rect());
    const QPainterPath shape = roundedRect(box, m.radius);
    painter.fillPath(shape, background);
    paintInk(painter, shape, foreground);
    const bool rtl = isRtl(this);
    const qreal start = m.paddingStart, end = m.paddingEnd;
    // Start and end paddings swap sides with the direction: with 16 and 20, left to right insets
    // 16 on the left, right to left 20.
    const QRectF inner = box.adjusted(rtl ? end : start, 0, rtl ? -start : -end, 0);
    const QRectF iconBox = startAligned(inner, m.iconSize, rtl);
    if (isBusy()) {
        // Centres the circle where the icon would be: an icon of 24 and a circle of 20 give an x
        // inset of 2.
        const qreal x = (m.iconSize - m.busySize) / 2.0, y = (iconBox.height() - m.busySize) / 2;
        paintBusyCircle(painter, iconBox.adjusted(x, y, -x, -y), foreground);
    } else {
        paintIcon(painter, iconBox, _icon, m.iconSize, foreground);
    }
    const QRectF label = endAligned(inner, inner.width() - m.iconSize - m.iconGap, rtl);
    drawLabel(painter, label, text(), labelFont(), foreground, layoutDirection());
}

} // namespace platform::widgets
