/*
 * Places the non-empty items row by row in equal cells whose width comes from the layout's width
 * and whose height comes from the ratio. heightForWidth and setGeometry derive the cell by the
 * same formula, so a change to one must be made in the other. The setters clamp their input and
 * invalidate the layout so that Qt asks again.
 */
#include "platform/widgets/ratio_grid_layout.h"

#include <QWidget>

#include <cmath>

namespace platform::widgets {

// At least one column and a positive ratio are kept here and in the setters, because both are
// divisors later.
RatioGridLayout::RatioGridLayout(int columns, qreal aspectRatio, QWidget *parent)
    : QLayout(parent), _columns(std::max(1, columns)), _ratio(aspectRatio > 0 ? aspectRatio : 1)
{
    setContentsMargins(0, 0, 0, 0);
}

RatioGridLayout::~RatioGridLayout()
{
    for (QLayoutItem *item : _items)
        delete item;
}

void RatioGridLayout::setColumns(int columns)
{
    _columns = std::max(1, columns);
    invalidate();
}

void RatioGridLayout::setAspectRatio(qreal ratio)
{
    _ratio = ratio > 0 ? ratio : 1;
    invalidate();
}

void RatioGridLayout::setGap(int gap)
{
    _gap = std::max(0, gap);
    invalidate();
}

void RatioGridLayout::addItem(QLayoutItem *item) { _items.push_back(item); }

QLayoutItem *RatioGridLayout::itemAt(int index) const
{
    return index >= 0 && index < count() ? _items[size_t(index)] : nullptr;
}

// The caller owns the returned item; a null result ends the usual loop that empties a layout.
QLayoutItem *RatioGridLayout::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem *item = _items[size_t(index)];
    _items.erase(_items.begin() + index);
    return item;
}

// Items of hidden widgets report themselves empty, so they leave no hole in the grid.
std::vector<QLayoutItem *> RatioGridLayout::visibleItems() const
{
    std::vector<QLayoutItem *> out;
    for (QLayoutItem *item : _items)
        if (!item->isEmpty())
            out.push_back(item);
    return out;
}

int RatioGridLayout::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    // Rounds up: 5 items in 3 columns make 2 rows. At width 504 without margins the cells are 160
    // wide; a ratio of 2 gives 2 * 80 + 12 = 172.
    const int rows = (int(visibleItems().size()) + _columns - 1) / _columns;
    const qreal cell = (width - m.left() - m.right() - _gap * (_columns - 1)) / qreal(_columns);
    const qreal cellHeight = std::max(0.0, cell) / _ratio;
    return int(std::ceil(rows * cellHeight + std::max(0, rows - 1) * _gap)) + m.top() + m.bottom();
}

QSize RatioGridLayout::sizeHint() const
{
    const int width = _columns * 160 + (_columns - 1) * _gap + contentsMargins().left() + contentsMargins().right();
    return {width, heightForWidth(width)};
}

QSize RatioGridLayout::minimumSize() const
{
    const QMargins m = contentsMargins();
    return {_columns * 40 + (_columns - 1) * _gap + m.left() + m.right(), 0};
}

void RatioGridLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    const bool rtl = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
    const qreal cell = (area.width() - _gap * (_columns - 1)) / qreal(_columns);
    const qreal cellHeight = cell / _ratio;
    const auto items = visibleItems();
    for (size_t i = 0; i < items.size(); ++i) {
        const int column = int(i) % _columns, row = int(i) / _columns;
        const qreal fromStart = column * (cell + _gap);
        // QRect::right() is the last pixel inside, hence the + 1.
        const qreal x = rtl ? area.right() + 1 - fromStart - cell : area.left() + fromStart;
        const qreal y = area.top() + row * (cellHeight + _gap);
        const int left = int(std::lround(x)), top = int(std::lround(y));
        // Rounding both edges, not the size, keeps errors from adding up: 3 columns in 500 become
        // 159, 158 and 159 wide, and the last ends exactly at 500.
        items[i]->setGeometry(QRect(left, top, int(std::lround(x + cell)) - left, int(std::lround(y + cellHeight)) - top));
    }
}

} // namespace platform::widgets
