/*
 * Runs queued tasks one at a time between spells of event-loop activity. After the start delay,
 * each aboutToBlock signal arms a zero timer, and its timeout runs a single task, so events can be
 * handled between two tasks.
 */
#include "platform/widgets/idle_work.h"

#include <QAbstractEventDispatcher>

namespace platform::widgets {

IdleWork::IdleWork(std::deque<Task> tasks, std::chrono::milliseconds startAfter, QObject *parent)
    : QObject(parent), _tasks(std::move(tasks))
{
    _next.setSingleShot(true);
    connect(&_next, &QTimer::timeout, this, &IdleWork::runNext);
    QTimer::singleShot(startAfter, this, [this] {
        _started = true;
        if (auto *dispatcher = QAbstractEventDispatcher::instance())
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &IdleWork::becameIdle);
        becameIdle();
    });
}

// The loop is about to wait: nothing else is pending, so the next task may have its turn.
void IdleWork::becameIdle()
{
    // An armed timer already stands for the next task, so further idle signals add nothing.
    if (_started && !_tasks.empty() && !_next.isActive())
        _next.start(0);
}

void IdleWork::runNext()
{
    if (_tasks.empty())
        return;
    const Task task = std::move(_tasks.front());
    // Removed before it runs, so finished() is already true during the last task.
    _tasks.pop_front();
    task();
    if (_tasks.empty())
        if (auto *dispatcher = QAbstractEventDispatcher::instance())
            disconnect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &IdleWork::becameIdle);
}

} // namespace platform::widgets
