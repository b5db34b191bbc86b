#pragma once

#include <QWidget>

namespace platform::widgets {

// Keeps `child` centred and at most `maxWidth` wide; narrower space gives it the full width.
class ContentWidth : public QWidget {
    Q_OBJECT
public:
    ContentWidth(QWidget *child, qreal maxWidth, QWidget *parent = nullptr);

    QWidget *child() const { return _child; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return _child->hasHeightForWidth(); }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *) override;

private:
    QWidget *_child;
    qreal _maxWidth;
};

} // namespace platform::widgets
