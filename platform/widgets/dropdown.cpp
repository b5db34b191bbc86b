/*
 * Keeps a list of items with one current index, paints it as a field and lets the user pick from a
 * popup. Each change of the index, whether from code, the keyboard or the menu, goes through
 * choose(), which checks the range, moves the label and emits the signals. showMenu() makes a new
 * DropdownMenu for each opening, with its own list of the texts. The menu reports a row through
 * chosen() and closes, which deletes it and empties the field's pointer to it.
 */
#include "platform/widgets/dropdown.h"

#include "platform/widgets/icon.h"
#include "platform/widgets/paint.h"
#include "platform/widgets/theme_scope.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace platform::widgets {

Dropdown::Dropdown(const QString &label, QWidget *parent) : QWidget(parent), _decoration(this)
{
    registerAccessibility();
    _decoration.label = label;
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Dropdown::addItem(const QString &text, const QVariant &data)
{
    _items.push_back({text, data});
    // The size hint is as wide as the widest item, so a new one can change it.
    updateGeometry();
}

void Dropdown::clear()
{
    _items.clear();
    // With the list already empty, -1 is the only valid index. Listeners hear of it only if
    // something was chosen before.
    choose(-1, false);
}

QString Dropdown::itemText(int index) const { return index >= 0 && index < count() ? _items[size_t(index)].text : QString(); }
QVariant Dropdown::itemData(int index) const { return index >= 0 && index < count() ? _items[size_t(index)].data : QVariant(); }

void Dropdown::setCurrentIndex(int index) { choose(index, false); }

void Dropdown::setCurrentData(const QVariant &data)
{
    // When several items hold equal data, the first one wins.
    for (int i = 0; i < count(); ++i)
        if (_items[size_t(i)].data == data)
            return choose(i, false);
    choose(-1, false);
}

// The state is complete before a signal goes out, so a slot that reads currentIndex() or
// currentText() gets the new choice. When the user picks the current item again, activated() is
// emitted but currentIndexChanged() is not.
void Dropdown::choose(int index, bool byUser)
{
    if (index < -1 || index >= count())
        index = -1;
    const bool changed = index != _current;
    _current = index;
    // The label rests inside the box only when nothing is chosen and the field has no focus.
    _decoration.setFloating(_current >= 0 || hasFocus(), byUser);
    update();
    if (changed) {
        notifyAccessibleValueChanged(this);
        emit currentIndexChanged(index);
    }
    if (byUser)
        emit activated(index);
}

void Dropdown::setLabel(const QString &label)
{
    _decoration.label = label;
    update();
}

void Dropdown::setLeadingIcon(const QString &iconName)
{
    _decoration.leadingIcon = iconName;
    update();
}

void Dropdown::setErrorText(const QString &error)
{
    _decoration.errorText = error;
    // The text below the box counts towards the height in sizeHint().
    updateGeometry();
    update();
}

// The outlined part of the widget, below the room for the label and above any supporting text.
// Painting, mouse presses and the menu's position all use it, so they stay in step.
QRectF Dropdown::box() const
{
    const FieldMetrics &m = _decoration.metrics();
    return QRectF(0, m.labelRoom, width(), m.boxHeight);
}

QSize Dropdown::sizeHint() const
{
    const ThemeData &t = _theme.of(this);
    const QFontMetricsF metrics(fontFor(t, t.text.bodyLarge.size, 400));
    qreal widest = metrics.horizontalAdvance(_decoration.label);
    for (const Item &item : _items)
        widest = std::max(widest, metrics.horizontalAdvance(item.text));
    const FieldMetrics &m = t.field;
    // The label competes with the items for the widest text. With a widest text of 120, side
    // padding 12 and trailing room 36, the width is 120 + 24 + 36 = 180.
    return {int(std::ceil(widest + 2 * m.sidePadding + m.trailingRoom)),
            int(std::ceil(m.labelRoom + m.boxHeight + _decoration.supportingHeight()))};
}

void Dropdown::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const ThemeData &t = _theme.of(this);
    const QRectF b = box();
    _decoration.paint(painter, b);
    const bool rtl = isRtl(this);
    const QRectF content = _decoration.contentRect(b, 28);
    const QColor foreground = isEnabled() ? t.scheme.onSurface : withAlpha(t.scheme.onSurface, 0.38);
    if (_current >= 0) {
        painter.setFont(fontFor(t, t.text.bodyLarge.size, 400));
        painter.setPen(foreground);
        const QTextOption option = singleLine(Qt::AlignVCenter | startAlignment(rtl), layoutDirection());
        painter.drawText(content.adjusted(0, 4, 0, 4), currentText(), option);
    }
    const QRectF arrow = endAligned(b.adjusted(10, 0, -10, 0), 24, rtl);
    paintIcon(painter, arrow, isMenuVisible() ? QStringLiteral("arrow_drop_up") : QStringLiteral("arrow_drop_down"), 24,
              isEnabled() ? t.fieldLabelColor : foreground);
}

void Dropdown::showMenu()
{
    if (!isEnabled() || _items.empty() || isMenuVisible())
        return;
    QStringList texts;
    for (const Item &item : _items)
        texts << item.text;
    _menu = new DropdownMenu(this, texts, _current);
    connect(_menu, &DropdownMenu::chosen, this, [this](int index) { choose(index, true); });
    // Qt clears QPointers before it emits destroyed(), so the repaint finds no menu and the arrow
    // points down again.
    connect(_menu, &QObject::destroyed, this, [this] { update(); });
    // A popup is a window of its own, so it is placed in global coordinates.
    _menu->popup(QRect(mapToGlobal(box().topLeft().toPoint()), box().size().toSize()));
    update();
}

bool Dropdown::isMenuVisible() const { return _menu && _menu->isVisible(); }

void Dropdown::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && box().contains(event->position()))
        showMenu();
}

void Dropdown::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    // Up and Down stop at the ends. From -1, Down chooses item 0 and Up does nothing, so the keys
    // cannot get back to an empty choice.
    case Qt::Key_Up:
        if (_current > 0)
            choose(_current - 1, true);
        break;
    case Qt::Key_Down:
        if (event->modifiers() & Qt::AltModifier)
            showMenu();
        else if (_current + 1 < count())
            choose(_current + 1, true);
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F4:
        showMenu();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // Handled keys are accepted even when the choice stays the same, so a scroll area around the
    // field does not move.
    event->accept();
}

void Dropdown::focusInEvent(QFocusEvent *)
{
    _decoration.focused = true;
    _decoration.setFloating(true);
    update();
}

void Dropdown::focusOutEvent(QFocusEvent *)
{
    _decoration.focused = false;
    _decoration.setFloating(_current >= 0);
    update();
}

void Dropdown::enterEvent(QEnterEvent *)
{
    _decoration.hovered = true;
    update();
}

void Dropdown::leaveEvent(QEvent *)
{
    _decoration.hovered = false;
    update();
}

void Dropdown::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

void Dropdown::addAccessibleState(QAccessible::State &state) const
{
    state.expandable = true;
    state.expanded = isMenuVisible();
    state.hasPopup = true;
}

QStringList Dropdown::accessibleActions() const { return {QAccessibleActionInterface::showMenuAction()}; }

// The name is ignored because accessibleActions() offers a single action.
void Dropdown::doAccessibleAction(const QString &) { showMenu(); }

// ---- DropdownMenu ----

DropdownMenu::DropdownMenu(Dropdown *owner, QStringList items, int current)
    : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), _owner(owner),
      _items(std::move(items)), _current(current), _highlighted(std::max(0, current))
{
    setObjectName(QStringLiteral("dropdown_menu"));
    // Each way of closing also deletes the menu, so nothing may rely on it after close() returns
    // to the event loop.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    // Windows do not inherit the layout direction from their parent widget.
    setLayoutDirection(owner->layoutDirection());
    setAccessibleName(owner->accessibleLabel());
}

void DropdownMenu::popup(const QRect &anchor)
{
    // Three items need 3 * 44 + 16 = 148 pixels. Eight need 368, are held to 360 and leave 8
    // pixels to scroll.
    const int height = int(_items.size()) * kRowHeight + 2 * kPadding;
    QRect geometry(anchor.left(), anchor.bottom() + 4, anchor.width(), std::min(height, 360));
    if (const QScreen *screen = _owner->screen()) {
        const QRect available = screen->availableGeometry();
        if (geometry.bottom() > available.bottom())
            geometry.moveBottom(anchor.top() - 4);
    }
    // Must come before the scrolling below, which works from height().
    setGeometry(geometry);
    scrollToHighlighted(); // the current item is in sight when the menu opens
    show();
    setFocus(Qt::PopupFocusReason);
}

int DropdownMenu::itemAt(const QPoint &pos) const
{
    // Turns the position into one within the whole list: unscrolled, y = 100 gives (100 - 8) / 44
    // = row 2. The test against kPadding is needed because division rounds towards zero, so y = 3
    // would otherwise count as row 0.
    const int y = pos.y() + _scroll;
    const int index = (y - kPadding) / kRowHeight;
    return y >= kPadding && index >= 0 && index < _items.size() ? index : -1;
}

QRect DropdownMenu::itemRect(int index) const
{
    return {0, kPadding + index * kRowHeight - _scroll, width(), kRowHeight};
}

int DropdownMenu::maxScroll() const
{
    return std::max(0, int(_items.size()) * kRowHeight + 2 * kPadding - height());
}

void DropdownMenu::scrollTo(int offset)
{
    const int clamped = std::clamp(offset, 0, maxScroll());
    if (clamped != _scroll) {
        _scroll = clamped;
        update();
    }
}

void DropdownMenu::scrollToHighlighted()
{
    // Scrolls just far enough to show the row and the padding beside it. For row 7 of eight in a
    // menu 360 high, top is 316 and 316 + 44 + 8 = 368, so the offset becomes 8.
    const int top = kPadding + _highlighted * kRowHeight;
    if (top - kPadding < _scroll)
        scrollTo(top - kPadding);
    else if (top + kRowHeight + kPadding > _scroll + height())
        scrollTo(top + kRowHeight + kPadding - height());
}

// Multiplying before dividing keeps part of a notch: a delta of 60 moves 22 pixels. scrollTo()
// stops at both ends of the list.
void DropdownMenu::wheelEvent(QWheelEvent *event)
{
    // One notch of a wheel moves one row.
    scrollTo(_scroll - event->angleDelta().y() * kRowHeight / 120);
    event->accept();
}

void DropdownMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData &t = _theme.of(_owner);
    // Half a pixel inwards, the one-pixel outline falls on whole pixels and stays inside the
    // window.
    const QRectF panel = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(t.scheme.outlineVariant, 1));
    painter.setBrush(t.scheme.surfaceContainerHigh.isValid() ? mixColors(t.cardColor, t.scheme.surfaceContainerHigh, 0.6) : t.cardColor);
    const QPainterPath outline = roundedRect(panel, std::min<qreal>(t.controlRadius, 16));
    painter.drawPath(outline);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    painter.setFont(fontFor(t, t.text.bodyLarge.size, 400));
    painter.setClipPath(outline); // rows scrolled partly out stay inside the rounded panel
    for (int i = 0; i < _items.size(); ++i) {
        const QRectF row(itemRect(i));
        // The two tints add up on a row that is both current and highlighted.
        if (i == _current)
            painter.fillRect(row, withAlpha(t.scheme.primary, 0.12));
        if (i == _highlighted)
            painter.fillRect(row, withAlpha(t.scheme.onSurface, 0.08));
        painter.setPen(i == _current ? t.scheme.primary : t.scheme.onSurface);
        const QTextOption option = singleLine(Qt::AlignVCenter | startAlignment(rtl), layoutDirection());
        painter.drawText(row.adjusted(16, 0, -16, 0), _items[i], option);
    }
}

void DropdownMenu::mouseMoveEvent(QMouseEvent *event)
{
    const int index = itemAt(event->position().toPoint());
    // Over the padding the last highlight stays, so Enter still has a row to choose.
    if (index >= 0 && index != _highlighted) {
        _highlighted = index;
        update();
    }
}

void DropdownMenu::mouseReleaseEvent(QMouseEvent *event)
{
    const int index = itemAt(event->position().toPoint());
    // itemAt() looks at y alone and can match a row scrolled out below the menu, so a release
    // outside has to be ruled out here. A release on the padding leaves the menu open.
    if (rect().contains(event->position().toPoint()) && index >= 0) {
        emit chosen(index);
        close();
    }
}

void DropdownMenu::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        _highlighted = std::max(0, _highlighted - 1);
        scrollToHighlighted();
        update();
        break;
    case Qt::Key_Down:
        _highlighted = std::min(int(_items.size()) - 1, _highlighted + 1);
        scrollToHighlighted();
        update();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // The highlight is a valid row: it starts at 0 when nothing is current, stays within the
        // ends, and showMenu() opens no empty list.
        emit chosen(_highlighted);
        close();
        break;
    // Closes without chosen(), so the field keeps its choice.
    case Qt::Key_Escape:
        close();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

} // namespace platform::widgets
