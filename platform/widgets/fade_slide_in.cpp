#include "platform/widgets/fade_slide_in.h"

#include "platform/widgets/animations.h"
#include "platform/widgets/cached_source_effect.h"
#include "platform/widgets/window_companion.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGraphicsEffect>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <utility>

namespace platform::widgets {

namespace {

// The time the entrances of one window may spend drawing their pictures in one frame. A page's
// sections all begin to show in the same frame, and drawing every one of them into its picture
// there held that frame for several; so did a change that moved them all (a section appearing
// above). Past the budget a picture is drawn in a later frame instead. A picture is begun only if
// it is expected to fit in what is left, at the cost per pixel the window's pictures have had so
// far; at least one is drawn each frame. The budget renews a frame after it was first spent, on a
// timer: renewed by the next turn of the event loop instead, two slow pictures could follow each
// other with nothing between them (a paint posted during a paint runs before the loop's timers
// and input).
class PictureBudget : public QObject {
public:
    explicit PictureBudget(QObject *window) : QObject(window)
    {
        _renewal.setSingleShot(true);
        _renewal.setTimerType(Qt::PreciseTimer);
        _renewal.setInterval(kFrame);
        connect(&_renewal, &QTimer::timeout, this, &PictureBudget::renew);
    }

    bool allows(qint64 pixels) const
    {
        if (_spent == std::chrono::nanoseconds::zero())
            return true;
        const auto expected = std::chrono::nanoseconds(qint64(_nanosecondsPerPixel * double(pixels)));
        return _spent + expected < kPerFrame;
    }

    void spend(std::chrono::nanoseconds time, qint64 pixels)
    {
        if (!_renewal.isActive())
            _renewal.start();
        _spent += std::max(time, std::chrono::nanoseconds(1));
        if (pixels > 0) {
            const double rate = double(time.count()) / double(pixels);
            _nanosecondsPerPixel = _nanosecondsPerPixel > 0 ? (_nanosecondsPerPixel + rate) / 2 : rate;
        }
    }

    // A picture that did not fit is drawn once the budget renews.
    void wait(QGraphicsEffect *effect)
    {
        if (!_waiting.contains(effect))
            _waiting.push_back(effect);
    }

private:
    void renew()
    {
        _spent = {};
        for (const QPointer<QGraphicsEffect> &effect : std::exchange(_waiting, {}))
            if (effect)
                effect->update();
    }

    static constexpr std::chrono::milliseconds kPerFrame{6};
    static constexpr std::chrono::milliseconds kFrame{16};
    std::chrono::nanoseconds _spent{};
    double _nanosecondsPerPixel = 0;
    QTimer _renewal;
    QList<QPointer<QGraphicsEffect>> _waiting;
};

} // namespace

// Not yet showing (progress 0) it draws nothing: rendering the section to see nothing would cost a
// whole offscreen paint, which on a page's first frame is most of the frame. Every picture waits
// for the window's budget (PictureBudget). Meanwhile the first shows nothing, the section
// being nearly transparent still; a picture to draw again after a change shows the last one,
// which is right for a section only moved (a section appearing above it) and a frame late for a
// change inside. A section resized never waits: its last picture no longer fits, and showing
// nothing would make it blink.
class FadeSlideIn::Effect : public OpacityEffect {
public:
    explicit Effect(QWidget *parent) : OpacityEffect(parent), _section(parent) { setProgress(0); }
    void setProgress(qreal v)
    {
        _v = v;
        setOpacity(v);
        setShift(QPointF(0, (1 - std::clamp(v, 0.0, 1.0)) * kSlide));
    }
    qreal progress() const { return _v; }
    QRectF boundingRectFor(const QRectF &rect) const override { return rect.adjusted(0, 0, 0, kSlide); }

protected:
    void draw(QPainter *painter) override
    {
        if (opacity() <= 0 || (opacity() >= 1 && shift().isNull()) || !needsRendering()) {
            OpacityEffect::draw(painter);
            return;
        }
        const bool first = !hasKeptPicture();
        const bool fits = keptPictureFits();
        PictureBudget &budget = windowCompanion<PictureBudget>(_section->window());
        const qint64 pixels = qint64(_section->width()) * _section->height();
        if ((first || fits) && !budget.allows(pixels)) {
            budget.wait(this);
            if (fits) {
                QPoint offset;
                const QPixmap kept = keptPicture(&offset);
                drawFaded(painter, kept, offset);
            }
            return;
        }
        QElapsedTimer clock;
        clock.start();
        OpacityEffect::draw(painter);
        budget.spend(std::chrono::nanoseconds(clock.nsecsElapsed()), pixels);
    }

private:
    QWidget *_section;
    qreal _v = 0;
};

int FadeSlideIn::durationFor(int index) { return kBaseMs + kStepMs * std::clamp(index, 0, kMaxIndex); }

QEasingCurve FadeSlideIn::curve()
{
    QEasingCurve c(QEasingCurve::BezierSpline);
    c.addCubicBezierSegment(QPointF(0.215, 0.61), QPointF(0.355, 1.0), QPointF(1, 1));
    return c;
}

FadeSlideIn::FadeSlideIn(QWidget *child, int index, QWidget *parent)
    : QWidget(parent), _child(child), _duration(durationFor(index)), _effect(new Effect(this))
{
    child->setParent(this);
    child->installEventFilter(this);
    setSizePolicy(child->sizePolicy());
    setGraphicsEffect(_effect);
    _animation.setDuration(_duration);
    _animation.setEasingCurve(curve());
    _animation.setStartValue(0.0);
    _animation.setEndValue(1.0);
    connect(&_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { _effect->setProgress(v.toReal()); });
    // Once in place the section paints as a plain widget: a finished effect would still route
    // every paint through an effect, and Qt cannot grab nested effects (the page transitions'
    // snapshot lost sections with "A paint device can only be painted by one painter").
    connect(&_animation, &QAbstractAnimation::finished, this, [this] {
        qApp->removeEventFilter(this); // watched for presses only while entering
        _effect->setEnabled(false);
    });
}

qreal FadeSlideIn::progress() const { return _effect->progress(); }

QSize FadeSlideIn::sizeHint() const { return _child->sizeHint(); }
QSize FadeSlideIn::minimumSizeHint() const { return _child->minimumSizeHint(); }

bool FadeSlideIn::event(QEvent *event)
{
    // Without a layout of its own, the section passes on its content's new size (an async view
    // that turned from a spinner into a form): otherwise the page keeps the old height and
    // squeezes the content into it.
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QWidget::event(event);
}

bool FadeSlideIn::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    const bool interaction = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
                             type == QEvent::KeyPress || type == QEvent::TouchBegin;
    if (interaction && isRunning() && watched->isWidgetType() && isAncestorOf(static_cast<QWidget *>(watched)))
        _animation.setCurrentTime(_animation.totalDuration()); // ends it: finished turns the effect off
    // A section whose content is hidden takes no room, not even the gap before it.
    if (watched == _child && event->type() == QEvent::HideToParent)
        hide();
    else if (watched == _child && event->type() == QEvent::ShowToParent)
        show();
    return QWidget::eventFilter(watched, event);
}

void FadeSlideIn::showEvent(QShowEvent *)
{
    // Once per appearance: later shows and rebuilds keep the section in place.
    if (_started)
        return;
    _started = true;
    Animations::start(_animation);
    if (isRunning())
        qApp->installEventFilter(this); // a press or a key inside puts the section in place
}

void FadeSlideIn::resizeEvent(QResizeEvent *) { _child->setGeometry(rect()); }

} // namespace platform::widgets
