#include "platform/widgets/content_width.h"

#include <QEvent>

#include <algorithm>

namespace platform::widgets {

ContentWidth::ContentWidth(QWidget *child, qreal maxWidth, QWidget *parent)
    : QWidget(parent), _child(child), _maxWidth(maxWidth)
{
    child->setParent(this);
    // A scroll area asks a child without a layout for the height its width needs only when the
    // child's size policy says it has one. A column of wrapping rows (chips) needs more than its
    // minimum: without this, a column taller than the view was squeezed into it, its fixed-height
    // fields cut, instead of scrolling.
    QSizePolicy policy(QSizePolicy::Expanding, child->sizePolicy().verticalPolicy());
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize ContentWidth::sizeHint() const
{
    const QSize hint = _child->sizeHint();
    return {std::min(hint.width(), int(_maxWidth)), hint.height()};
}

QSize ContentWidth::minimumSizeHint() const { return _child->minimumSizeHint(); }

int ContentWidth::heightForWidth(int width) const
{
    return _child->heightForWidth(std::min(width, int(_maxWidth)));
}

// The child's layout asks its parent to lay out again when its contents change size; without a
// layout of our own we pass that on, so a scroll area around us follows a section that grows.
bool ContentWidth::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QWidget::event(event);
}

void ContentWidth::resizeEvent(QResizeEvent *)
{
    const int w = std::min(width(), int(_maxWidth));
    _child->setGeometry((width() - w) / 2, 0, w, height());
}

} // namespace platform::widgets
