#pragma once

// Lays items out in rows from the start edge, wrapping to a new row when the width runs out.

#include <QLayout>

#include <vector>

namespace platform::widgets {

class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget *parent = nullptr, int horizontalGap = 8, int verticalGap = 8);
    ~FlowLayout() override;

    void setGaps(int horizontal, int vertical);
    int horizontalGap() const { return _horizontal; }
    int verticalGap() const { return _vertical; }

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool apply) const;

    std::vector<QLayoutItem *> _items;
    int _horizontal, _vertical;
};

} // namespace platform::widgets
