/*
 * Draws circular and linear progress, either at a known value or as an endless animation when
 * there is none. A looping clock stores a phase from 0 to 1 and asks its owner to repaint; the
 * paint events turn that phase into an arc or a moving segment. The shared base holds the optional
 * value and runs the clock only while the widget is visible and has no value.
 */
#include "platform/widgets/progress.h"

#include "platform/widgets/paint.h"
#include "platform/widgets/theme_scope.h"

#include <QEvent>
#include <QLocale>
#include <QPainter>

#include <cmath>

namespace platform::widgets {

SpinnerClock::SpinnerClock(QWidget *owner, int periodMs) : QObject(owner)
{
    _animation.setDuration(periodMs);
    _animation.setStartValue(0.0);
    _animation.setEndValue(1.0);
    _animation.setLoopCount(-1);
    // The clock is the connection's context, so the callback that uses the owner ends with the
    // clock.
    connect(&_animation, &QVariantAnimation::valueChanged, this, [this, owner](const QVariant &v) {
        _phase = v.toReal();
        owner->update();
    });
}

void SpinnerClock::setRunning(bool running)
{
    // A repeated request to run leaves the current sweep where it is instead of starting it over.
    if (running && !isRunning())
        _animation.start();
    else if (!running)
        _animation.stop();
}

void paintSpinner(QPainter &painter, const QRectF &rect, const QColor &color, qreal stroke, qreal phase,
                  std::optional<qreal> value, const QColor &track)
{
    // The pen is centred on its path, so the box shrinks by one stroke: a 40 pixel rect with
    // stroke 4 gives 36, and the outer edge still touches 40.
    const qreal d = std::min(rect.width(), rect.height()) - stroke;
    const QRectF box(rect.center().x() - d / 2, rect.center().y() - d / 2, d, d);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    if (track.alpha() > 0) {
        painter.setPen(QPen(track, stroke));
        painter.drawEllipse(box);
    }
    painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
    if (value) {
        // Qt counts arcs in sixteenths of a degree, counterclockwise from three o'clock. This
        // starts at the top and runs clockwise: 0.25 spans -1440, a quarter turn.
        painter.drawArc(box, 90 * 16, -int(std::clamp(*value, 0.0, 1.0) * 360 * 16));
    } else {
        // The arc grows and shrinks while the whole circle turns.
        const qreal wave = 0.5 - 0.5 * std::cos(2 * M_PI * phase);
        // The wave goes from 0 to 1 and back, so the arc spans 30 to 270 degrees. At phase 1 the
        // start is -720, two whole turns, which matches phase 0 and makes the loop seamless.
        const qreal sweep = 30 + 240 * wave;
        const qreal start = -phase * 720 - wave * 120;
        painter.drawArc(box, int(start * 16), int(-sweep * 16));
    }
    painter.restore();
}

ProgressBase::ProgressBase(QWidget *parent) : QWidget(parent), _clock(this)
{
    registerAccessibility();
}

void ProgressBase::setValue(std::optional<qreal> value)
{
    _value = value;
    // A hidden widget does not start the clock here; its show event does that later.
    _clock.setRunning(!_value && isVisible());
    update();
    notifyAccessibleValueChanged(this);
}

QString ProgressBase::accessibleValue() const
{
    // 0.426 reads as 43 with the locale's percent sign; without a value the text is empty.
    return _value ? QLocale().toString(int(std::lround(*_value * 100))) + QLocale().percent() : QString();
}

void ProgressBase::showEvent(QShowEvent *) { _clock.setRunning(!_value); }
void ProgressBase::hideEvent(QHideEvent *) { _clock.setRunning(false); }

void ProgressBase::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}

CircularProgress::CircularProgress(qreal diameter, QWidget *parent) : ProgressBase(parent), _diameter(diameter)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize CircularProgress::sizeHint() const
{
    const int edge = int(std::ceil(_diameter));
    return {edge, edge};
}

void CircularProgress::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const ThemeData &theme = _theme.of(this);
    // Shrinks to fit a widget smaller than the diameter, staying centred.
    const qreal edge = std::min<qreal>(_diameter, std::min(width(), height()));
    const QRectF box(QPointF(width() / 2.0 - edge / 2, height() / 2.0 - edge / 2), QSizeF(edge, edge));
    // The stroke is a tenth of the edge but at least 2.5: 48 gives 4.8, 20 gives 2.5. The track
    // shows only with a value.
    paintSpinner(painter, box, theme.progressColor, std::max(2.5, edge / 10), _clock.phase(), _value,
                 _value ? theme.progressTrack : QColor(Qt::transparent));
}

LinearProgress::LinearProgress(QWidget *parent) : ProgressBase(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(4);
}

void LinearProgress::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData &theme = _theme.of(this);
    const QRectF track(0, (height() - 4) / 2.0, width(), 4);
    painter.fillPath(roundedRect(track, 2), theme.progressTrack);
    const bool rtl = isRtl(this);
    QRectF bar;
    if (_value) {
        bar = startAligned(track, track.width() * std::clamp(*_value, 0.0, 1.0), rtl);
    } else {
        // A segment sweeping from start to end.
        const qreal p = _clock.phase();
        // The head arrives at phase 0.625 and the tail leaves at 0.375. At 0.5 the segment covers
        // 0.2 to 0.8 of the track; at 1 it has no width, so the restart is not seen.
        const qreal head = std::min(1.0, p * 1.6), tail = std::max(0.0, p * 1.6 - 0.6);
        const qreal from = track.width() * tail, to = track.width() * head;
        bar = rtl ? QRectF(track.right() - to, track.top(), to - from, 4) : QRectF(track.left() + from, track.top(), to - from, 4);
    }
    if (bar.width() > 0)
        painter.fillPath(roundedRect(bar, 2), theme.progressColor);
}

} // namespace platform::widgets
