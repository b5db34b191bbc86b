/*
 * Runs queued tasks in order on the global pool, with at most one runnable active per queue. run()
 * starts it when none is active, drain() empties the queue, and waitForDone() sleeps until it
 * stops; one mutex guards the tasks and the draining flag.
 */
#include "platform/system/serial_work.h"

#include <QThreadPool>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace platform::system {

struct SerialWork::Queue {
    std::mutex mutex;
    std::condition_variable drained;
    std::deque<std::function<void()>> pending;
    bool draining = false;

    // Runs on the pool: one runnable takes every task given meanwhile, so the order holds.
    static void drain(const std::shared_ptr<Queue> &queue)
    {
        std::unique_lock lock(queue->mutex);
        while (!queue->pending.empty()) {
            std::function<void()> task = std::move(queue->pending.front());
            queue->pending.pop_front();
            // Released while the task runs, so other threads, or the task itself, can call run()
            // meanwhile.
            lock.unlock();
            task();
            lock.lock();
        }
        // Cleared under the lock that found the queue empty, so the next run() starts a new
        // runnable and no task is stranded.
        queue->draining = false;
        queue->drained.notify_all();
    }
};

SerialWork::SerialWork() : _queue(std::make_shared<Queue>()) {}

SerialWork::~SerialWork() { waitForDone(); }

void SerialWork::run(std::function<void()> task)
{
    {
        const std::lock_guard lock(_queue->mutex);
        _queue->pending.push_back(std::move(task));
        if (_queue->draining)
            return;
        _queue->draining = true;
    }
    // The captured reference keeps the mutex alive: drain() still has to unlock it after waking a
    // destructor blocked in waitForDone().
    QThreadPool::globalInstance()->start([queue = _queue] { Queue::drain(queue); });
}

void SerialWork::waitForDone() const
{
    std::unique_lock lock(_queue->mutex);
    _queue->drained.wait(lock, [this] { return !_queue->draining; });
}

} // namespace platform::system
