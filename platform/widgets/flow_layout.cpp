/*
 * Places items in wrapping rows and reports the height they need. One routine, arrange(), serves
 * both purposes: heightForWidth() runs it as a dry run and setGeometry() runs it to move the
 * items, so measured and real rows follow the same rules. Items that report themselves empty take
 * neither space nor a gap.
 */
#include "platform/widgets/flow_layout.h"

#include <QWidget>

namespace platform::widgets {

FlowLayout::FlowLayout(QWidget *parent, int horizontalGap, int verticalGap)
    : QLayout(parent), _horizontal(horizontalGap), _vertical(verticalGap)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items until takeAt() hands one to the caller, who must then delete it.
    for (QLayoutItem *item : _items)
        delete item;
}

void FlowLayout::setGaps(int horizontal, int vertical)
{
    _horizontal = horizontal;
    _vertical = vertical;
    invalidate();
}

void FlowLayout::addItem(QLayoutItem *item) { _items.push_back(item); }

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < count() ? _items[size_t(index)] : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem *item = _items[size_t(index)];
    _items.erase(_items.begin() + index);
    return item;
}

int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize FlowLayout::sizeHint() const
{
    // Preferred: everything on one row.
    int width = 0, height = 0;
    for (QLayoutItem *item : _items) {
        if (item->isEmpty())
            continue;
        // The gap is added only once something precedes the item, so a single item gets none.
        width += item->sizeHint().width() + (width ? _horizontal : 0);
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

QSize FlowLayout::minimumSize() const
{
    // The largest single item is enough, because rows can wrap down to one item each.
    QSize size;
    for (QLayoutItem *item : _items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const bool rtl = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
    int x = 0, y = area.y(), rowHeight = 0;
    for (QLayoutItem *item : _items) {
        if (item->isEmpty())
            continue;
        // An item wider than the area is cut to the area's width instead of running past it.
        const QSize size = item->sizeHint().boundedTo(QSize(std::max(1, area.width()), QWIDGETSIZE_MAX));
        // The first item of a row never wraps, which avoids an empty row. With width 100, gap 8
        // and items 40 wide, the third would start at 96 and end at 136, so it moves down.
        if (x > 0 && x + size.width() > area.width()) {
            x = 0;
            y += rowHeight + _vertical;
            rowHeight = 0;
        }
        if (apply) {
            // QRect::right() is left + width - 1, hence the + 1.
            const int left = rtl ? area.right() + 1 - x - size.width() : area.left() + x;
            item->setGeometry(QRect(QPoint(left, y), size));
        }
        x += size.width() + _horizontal;
        rowHeight = std::max(rowHeight, size.height());
    }
    // Counted from the top of rect, so both vertical margins are included.
    return y + rowHeight - rect.y() + contentsMargins().bottom();
}

} // namespace platform::widgets
