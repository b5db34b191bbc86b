#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>

namespace platform::widgets {

// Work that can wait for the event loop to have nothing else to do: each task runs on its own
// turn, only when the loop is about to sleep, so input and frames always go first. Tasks should be
// small (a few milliseconds); the rest stays queued until the next idle moment. Nothing starts
// before `startAfter`, so the first screens of a start-up are not competed with.
class IdleWork : public QObject {
public:
    using Task = std::function<void()>;

    IdleWork(std::deque<Task> tasks, std::chrono::milliseconds startAfter, QObject *parent);

    bool finished() const { return _tasks.empty(); }

private:
    void becameIdle();
    void runNext();

    std::deque<Task> _tasks;
    QTimer _next;
    bool _started = false;
};

} // namespace platform::widgets
