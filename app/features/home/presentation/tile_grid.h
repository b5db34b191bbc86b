#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QGridLayout;

namespace nestara {

// Tiles of one fixed height in a grid whose column count follows the width of the whole window
// (not of the grid), so a grid inside a narrow content column still uses the window's rule.
class TileGrid : public QWidget {
    Q_OBJECT
public:
    using ColumnRule = std::function<int(int windowWidth)>;

    TileGrid(ColumnRule columns, int tileHeight, int gap, QWidget *parent = nullptr);

    void addTile(QWidget *tile);
    int columns() const { return _columns; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followWindow();
    void relayout();

    ColumnRule _rule;
    int _tileHeight;
    QGridLayout *_layout;
    std::vector<QWidget *> _tiles;
    QPointer<QWidget> _window;
    int _columns = 0;
};

// The home screen's two rules: topics 4 wide above 600 px, tools 3 wide above 900 px, else 2.
int topicColumns(int windowWidth);
int toolColumns(int windowWidth);

} // namespace nestara
