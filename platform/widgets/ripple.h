#pragma once

// The ink of a pressed control: a circle growing from the press point while the pointer holds,
// fading out after release, painted inside the control's shape.

#include <QColor>
#include <QObject>
#include <QPainterPath>
#include <QPointF>
#include <QVariantAnimation>

class QPainter;
class QWidget;

namespace platform::widgets {

class Ripple : public QObject {
    Q_OBJECT
public:
    explicit Ripple(QWidget *owner);

    void press(const QPointF &at);
    void release();
    // Hover and focus highlight, and the ink, in `color` over `shape`.
    void paint(QPainter &painter, const QPainterPath &shape, const QColor &color) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *_owner;
    QPointF _center;
    qreal _radius = 0;
    qreal _opacity = 0;
    bool _held = false;
    // Focus a page placed on its first control after a navigation made with the pointer is not
    // highlighted: a click that opened the page would otherwise leave a control looking chosen.
    // Tab, a click on the control itself, a shortcut or a navigation made with the keyboard show it.
    bool _focusShown = false;
    QVariantAnimation _grow, _fade;
};

} // namespace platform::widgets
