#include "platform/widgets/after_next_frame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <chrono>

namespace platform::widgets {

namespace {

// Once the widget is in place (a turn after it was built), waits for it to be painted: the frame
// that shows it. From the turn after that frame the work waits for a timer, so that the timers due
// meanwhile (and input) come first: a timer started during the frame would be due before them.
// A widget that is not painted for a while (a window minimized, a widget out of view) does not
// hold its work back.
class AfterNextFrame : public QObject {
public:
    AfterNextFrame(QWidget *widget, std::function<void()> work) : QObject(widget), _widget(widget), _work(std::move(work))
    {
        _start.setSingleShot(true);
        connect(&_start, &QTimer::timeout, this, [this] {
            _widget->removeEventFilter(this);
            const std::function<void()> work = std::move(_work);
            deleteLater();
            work();
        });
        QCoreApplication::postEvent(this, new QEvent(nextStepType()));
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != nextStepType())
            return QObject::event(event);
        if (_painted) {
            _start.start(0);
        } else if (_widget->isVisible()) {
            _widget->installEventFilter(this);
            _start.start(kLongestWait);
        } else {
            _start.start(0); // no frame will show it
        }
        return true;
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            _widget->removeEventFilter(this);
            _start.stop();
            _painted = true;
            QCoreApplication::postEvent(this, new QEvent(nextStepType()));
        }
        return false;
    }

private:
    static constexpr std::chrono::milliseconds kLongestWait{100};

    static QEvent::Type nextStepType()
    {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }

    QWidget *_widget;
    std::function<void()> _work;
    QTimer _start;
    bool _painted = false;
};

} // namespace

void afterNextFrame(QWidget *widget, std::function<void()> work) { new AfterNextFrame(widget, std::move(work)); }

} // namespace platform::widgets
