#pragma once

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <cstdlib>
#include <functional>

// Ends the program once a frame holding a widget that `isTarget` accepts has been painted and
// flushed: the probes of the start-up benchmark measure process start to that first frame, so
// nothing may run after it, not even the next frame an animation asks for.
class FirstFrameExit final : public QObject {
public:
    explicit FirstFrameExit(std::function<bool(const QWidget &)> isTarget, QObject *parent = nullptr)
        : QObject(parent), _isTarget(std::move(isTarget))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool isWidget = watched->isWidgetType();
        if (event->type() == QEvent::Paint && isWidget && _isTarget(*static_cast<QWidget *>(watched)))
            _targetPainted = true;
        // A window's frame is painted and flushed while it handles an update request or an
        // expose: deliver it here, then end if the target was in it.
        const bool isWindow = watched->isWindowType() || (isWidget && static_cast<QWidget *>(watched)->isWindow());
        const bool paintsFrame = event->type() == QEvent::UpdateRequest || event->type() == QEvent::Expose;
        if (isWindow && paintsFrame && !_delivering) {
            _delivering = true;
            QCoreApplication::sendEvent(watched, event);
            _delivering = false;
            if (_targetPainted)
                std::_Exit(0);
            return true;
        }
        return false;
    }

private:
    std::function<bool(const QWidget &)> _isTarget;
    bool _targetPainted = false;
    bool _delivering = false;
};
