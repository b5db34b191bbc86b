/*
 * Arranges tiles in a grid and rearranges them when the top-level window changes width.
 * followWindow keeps an event filter on the current window, and relayout asks the rule for a
 * column count and places the tiles again if that count or the number of tiles changed.
 */
#include "app/features/home/presentation/tile_grid.h"

#include <QEvent>
#include <QGridLayout>

namespace nestara {

int topicColumns(int windowWidth) { return windowWidth > 600 ? 4 : 2; }
int toolColumns(int windowWidth) { return windowWidth > 900 ? 3 : 2; }

TileGrid::TileGrid(ColumnRule columns, int tileHeight, int gap, QWidget *parent)
    : QWidget(parent), _rule(std::move(columns)), _tileHeight(tileHeight), _layout(new QGridLayout(this))
{
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(gap);
}

void TileGrid::addTile(QWidget *tile)
{
    tile->setFixedHeight(_tileHeight);
    _tiles.push_back(tile);
    relayout();
}

bool TileGrid::event(QEvent *event)
{
    // At these moments the grid may have come under a different top-level window.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show || event->type() == QEvent::Polish)
        followWindow();
    return QWidget::event(event);
}

bool TileGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _window && event->type() == QEvent::Resize)
        relayout();
    return QWidget::eventFilter(watched, event);
}

void TileGrid::followWindow()
{
    QWidget *top = window();
    if (top == _window)
        return;
    if (_window)
        _window->removeEventFilter(this);
    _window = top;
    _window->installEventFilter(this);
    relayout();
}

void TileGrid::relayout()
{
    // At least one column, as the count is a divisor below.
    const int columns = std::max(1, _rule(window()->width()));
    // The item count differs after addTile, which forces a new layout even with unchanged columns.
    if (columns == _columns && _layout->count() == int(_tiles.size()))
        return;
    _columns = columns;
    while (_layout->count() > 0)
        delete _layout->takeAt(0); // the item, not its widget
    // Clears the stretch of columns a wider layout used, so they claim no space.
    for (int c = 0; c < 4; ++c)
        _layout->setColumnStretch(c, c < columns ? 1 : 0);
    // Fills row by row: with 4 columns, tile 5 lands in row 1, column 1.
    for (std::size_t i = 0; i < _tiles.size(); ++i)
        _layout->addWidget(_tiles[i], int(i) / columns, int(i) % columns);
}

} // namespace nestara
