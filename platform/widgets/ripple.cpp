/*
 * Keeps the state of a control's ink and focus highlight and paints both on request. press()
 * restarts the growth at full opacity and release() starts the fade; each animation step asks the
 * owner to repaint. The event filter watches focus alone, so the press calls, and paint() during
 * the owner's painting, must come from outside.
 */
#include "platform/widgets/ripple.h"

#include "platform/widgets/animations.h"
#include "platform/widgets/paint.h"

#include <QFocusEvent>
#include <QPainter>
#include <QWidget>

#include <cmath>

namespace platform::widgets {

Ripple::Ripple(QWidget *owner) : QObject(owner), _owner(owner)
{
    owner->installEventFilter(this);
    _grow.setDuration(300);
    _grow.setEasingCurve(QEasingCurve::OutCubic);
    _grow.setStartValue(0.0);
    _grow.setEndValue(1.0);
    connect(&_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const QRectF r = _owner->rect();
        // The distance to the farthest corner, so the full circle covers the control: a press at
        // (20, 10) in 100 x 40 gives hypot(80, 30), about 85.
        const qreal far = std::hypot(std::max(_center.x(), r.width() - _center.x()),
                                     std::max(_center.y(), r.height() - _center.y()));
        _radius = far * v.toReal();
        _owner->update();
    });
    _fade.setDuration(220);
    _fade.setStartValue(1.0);
    _fade.setEndValue(0.0);
    connect(&_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _opacity = v.toReal();
        _owner->update();
    });
}

void Ripple::press(const QPointF &at)
{
    // A fade still running from the last press would overwrite the opacity set below.
    _fade.stop();
    _center = at;
    _opacity = 1;
    _held = true;
    _grow.stop();
    Animations::start(_grow);
}

void Ripple::release()
{
    if (!_held)
        return;
    // Growth is not stopped, so the ink of a quick tap keeps spreading while it fades.
    _held = false;
    _fade.stop();
    Animations::start(_fade);
}

bool Ripple::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _owner && event->type() == QEvent::FocusIn) {
        // A window coming back to the front returns the focus as it was shown before.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // A plain setFocus() carries OtherFocusReason and so turns the highlight off.
        if (reason != Qt::ActiveWindowFocusReason)
            _focusShown = reason != Qt::OtherFocusReason;
    }
    return QObject::eventFilter(watched, event);
}

void Ripple::paint(QPainter &painter, const QPainterPath &shape, const QColor &color) const
{
    qreal layer = 0;
    if (_owner->isEnabled()) {
        if (_owner->underMouse())
            layer = 0.08;
        // The stronger highlight wins; hover and focus do not add up.
        if (_owner->hasFocus() && _focusShown)
            layer = std::max(layer, 0.12);
    }
    const bool ink = _opacity > 0 && _radius > 0;
    if (layer == 0 && !ink)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(shape, Qt::IntersectClip);
    if (layer > 0)
        painter.fillPath(shape, withAlpha(color, layer));
    if (ink) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(color, 0.12 * _opacity));
        painter.drawEllipse(_center, _radius, _radius);
    }
    painter.restore();
}

} // namespace platform::widgets
