#pragma once

#include <functional>
#include <memory>

namespace platform::system {

// Runs tasks one after another, in the order they were given, on the application's shared thread
// pool. That pool is the one the application waits for as it ends, so a task given here is
// finished before the process exits, and no thread of it outlives the application, even when the
// owner of this object does (kept alive by a task that will never resume). A thread of one's own
// would instead be cut off wherever it stood when the process ended. (Chaining each task with
// QFuture::then on the pool does the same in Qt 6, but Qt 6.4's continuations crashed the
// preferences tests now and then, 2 runs in 15, reading a null pointer as a future was replaced.)
class SerialWork {
public:
    SerialWork();
    // Waits for the tasks still pending.
    ~SerialWork();

    void run(std::function<void()> task);
    // Blocks until every task given so far has run.
    void waitForDone() const;

    SerialWork(const SerialWork &) = delete;
    SerialWork &operator=(const SerialWork &) = delete;

private:
    struct Queue;
    // Shared with the pool's runnable, which drains it.
    std::shared_ptr<Queue> _queue;
};

} // namespace platform::system
