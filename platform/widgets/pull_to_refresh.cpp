/*
 * Turns left-button drags and wheel turns on a scroll area's viewport into a pull distance, and
 * that distance into the position and arc of a disc laid over the area. eventFilter feeds setPull
 * while the pull lasts; release then either starts a refresh or lets the pull settle back to zero.
 * setRefreshing changes the flag that makes the filter leave input alone, and animates the pull to
 * its resting place. Whoever handles refreshRequested ends the cycle by calling
 * setRefreshing(false).
 */
#include "platform/widgets/pull_to_refresh.h"

#include "platform/widgets/animations.h"
#include "platform/widgets/paint.h"
#include "platform/widgets/progress.h"
#include "platform/widgets/theme_scope.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace platform::widgets {

// The disc with the arrow-circle that follows the pull, then spins.
class RefreshIndicator : public QWidget {
public:
    explicit RefreshIndicator(QWidget *parent) : QWidget(parent), _clock(this)
    {
        setObjectName(QStringLiteral("refresh_indicator"));
        // Presses on the disc go through to the viewport below, where the event filter listens.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        resize(48, 48);
    }
    void setProgress(qreal progress, bool spinning)
    {
        _progress = progress;
        _clock.setRunning(spinning);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ThemeData &t = ThemeScope::of(this);
        const QRectF disc = QRectF(rect()).adjusted(4, 4, -4, -4);
        painter.setPen(QPen(t.scheme.outlineVariant, 1));
        painter.setBrush(t.cardColor);
        painter.drawEllipse(disc);
        const QRectF ring = disc.adjusted(10, 10, -10, -10);
        // While pulling, the arc shows progress but stays open: half way to the threshold gives
        // 0.4 of a circle, the threshold and beyond 0.8.
        if (_clock.isRunning())
            paintSpinner(painter, ring, t.progressColor, 2.5, _clock.phase());
        else
            paintSpinner(painter, ring, t.progressColor, 2.5, 0, std::min(1.0, _progress) * 0.8);
    }

private:
    SpinnerClock _clock;
    qreal _progress = 0;
};

PullToRefresh::PullToRefresh(QAbstractScrollArea *area, QWidget *parent)
    : QWidget(parent), _area(area), _indicator(new RefreshIndicator(this)),
      _refreshKey(new QShortcut(QKeySequence(Qt::Key_F5), this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(area);
    area->viewport()->installEventFilter(this);
    _indicator->hide();
    // The indicator was created before the area joined this widget, so it would otherwise lie
    // beneath it.
    _indicator->raise();
    _refreshKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(_refreshKey, &QShortcut::activated, this, &PullToRefresh::refresh);
    // A wheel has no release event: 160 ms without another turn counts as letting go.
    _wheelIdle.setSingleShot(true);
    _wheelIdle.setInterval(160);
    connect(&_wheelIdle, &QTimer::timeout, this, &PullToRefresh::release);
    _settle.setDuration(200);
    _settle.setEasingCurve(QEasingCurve::OutCubic);
    connect(&_settle, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setPull(v.toReal()); });
}

bool PullToRefresh::atTop() const
{
    const QScrollBar *bar = _area->verticalScrollBar();
    return !bar || bar->value() <= bar->minimum();
}

void PullToRefresh::setPull(qreal pull)
{
    _pull = std::max(0.0, pull);
    _indicator->setVisible(_pull > 0 || _refreshing);
    _indicator->setProgress(_pull / kThreshold, _refreshing);
    placeIndicator();
}

// A pull of 0 hides the disc fully above the edge. At 72 its top lands at -48 + 64.8, rounded to
// 17; past 112 it stops following.
void PullToRefresh::placeIndicator()
{
    // Slides down from behind the top edge; rests 16 below it while refreshing.
    const qreal y = -_indicator->height() + std::min(_pull, kThreshold + 40) * 0.9;
    _indicator->move((width() - _indicator->width()) / 2, int(std::lround(y)));
    _indicator->raise();
}

void PullToRefresh::resizeEvent(QResizeEvent *) { placeIndicator(); }

void PullToRefresh::refresh()
{
    if (_refreshing)
        return;
    // The flag is set before the signal, so a handler that finishes at once can clear it and have
    // that last.
    setRefreshing(true);
    emit refreshRequested();
}

void PullToRefresh::setRefreshKeyContext(Qt::ShortcutContext context) { _refreshKey->setContext(context); }

void PullToRefresh::setRefreshing(bool refreshing)
{
    _refreshing = refreshing;
    _settle.stop();
    _settle.setStartValue(_pull);
    _settle.setEndValue(refreshing ? kThreshold : 0.0);
    Animations::start(_settle);
    // Applies the new flag at once: after F5 with no pull the disc must show and spin before the
    // animation has moved anything.
    setPull(_pull);
}

void PullToRefresh::release()
{
    _dragStart.reset();
    // setRefreshing has already aimed the settle animation, so a late wheel timeout must not
    // redirect it.
    if (_refreshing)
        return;
    if (_pull >= kThreshold) {
        refresh();
        return;
    }
    _settle.stop();
    _settle.setStartValue(_pull);
    _settle.setEndValue(0.0);
    Animations::start(_settle);
}

bool PullToRefresh::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != _area->viewport() || _refreshing)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() == Qt::LeftButton && atTop())
            _dragStart = e->position();
        break;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (_dragStart) {
            // Measured from the press point: 144 pixels of drag give the threshold pull of 72.
            const qreal dy = e->position().y() - _dragStart->y();
            if (dy > 0 && atTop()) {
                // Resistance: the circle moves at half the pointer's speed.
                setPull(dy * 0.5);
                return true;
            }
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (_dragStart) {
            // Read before release() starts settling the pull. A plain click has no pull, so its
            // release still reaches the viewport.
            const bool pulled = _pull > 0;
            release();
            if (pulled)
                return true;
        }
        break;
    case QEvent::Wheel: {
        auto *e = static_cast<QWheelEvent *>(event);
        const int dy = e->angleDelta().y();
        if (dy > 0 && atTop()) {
            // A common wheel notch of 120 adds 30, so the third in a row passes the threshold.
            setPull(_pull + dy * 0.25);
            _wheelIdle.start();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace platform::widgets
