#pragma once

// A grid with a fixed number of columns whose cells keep one aspect ratio (width / height):
// the columns share the width, the height follows. Filled from the start edge, row by row.

#include <QLayout>

#include <vector>

namespace platform::widgets {

class RatioGridLayout : public QLayout {
public:
    RatioGridLayout(int columns, qreal aspectRatio, QWidget *parent = nullptr);
    ~RatioGridLayout() override;

    void setColumns(int columns);
    int columns() const { return _columns; }
    void setAspectRatio(qreal ratio);
    qreal aspectRatio() const { return _ratio; }
    void setGap(int gap);

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    std::vector<QLayoutItem *> visibleItems() const;

    std::vector<QLayoutItem *> _items;
    int _columns;
    qreal _ratio;
    int _gap = 12;
};

} // namespace platform::widgets
