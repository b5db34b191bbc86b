#pragma once

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QWidget>

#include <functional>

// Ends the program once a widget that `isTarget` accepts has been painted: the probes of the start-up
// benchmark measure process start to that first frame, so nothing may run after it.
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
        if (!_done && event->type() == QEvent::Paint && watched->isWidgetType()
            && _isTarget(*static_cast<QWidget *>(watched))) {
            _done = true;
            // Queued: the paint that was filtered completes first.
            QMetaObject::invokeMethod(qApp, [] { QApplication::exit(0); }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(const QWidget &)> _isTarget;
    bool _done = false;
};
