/*
 * Lends out database connections through leases, reusing returned ones first, opening new ones up
 * to the limit and blocking callers beyond it.
 */
#include "server/storage/sqlite_pool.h"

#include <algorithm>

namespace nestara::server {

SqlitePool::SqlitePool(std::string path, std::size_t maxConnections)
    : _path(std::move(path)), _maxConnections(std::max<std::size_t>(1, maxConnections))
{
}

SqlitePool::Lease::~Lease()
{
    // A moved-from lease holds null and gives nothing back.
    if (_db)
        _pool->giveBack(std::move(_db));
}

SqlitePool::Lease SqlitePool::acquire()
{
    std::unique_lock lock(_mutex);
    _returned.wait(lock, [this] { return !_idle.empty() || _open < _maxConnections; });
    if (!_idle.empty()) {
        std::unique_ptr<Database> db = std::move(_idle.back());
        _idle.pop_back();
        return Lease(*this, std::move(db));
    }
    // Counted before unlocking, so the limit holds while the file is opened without the lock; a
    // failed open frees the slot and wakes one waiter.
    ++_open;
    lock.unlock();
    try {
        return Lease(*this, std::make_unique<Database>(_path));
    } catch (...) {
        lock.lock();
        --_open;
        _returned.notify_one();
        throw;
    }
}

void SqlitePool::giveBack(std::unique_ptr<Database> db)
{
    {
        const std::lock_guard lock(_mutex);
        _idle.push_back(std::move(db));
    }
    _returned.notify_one();
}

} // namespace nestara::server
