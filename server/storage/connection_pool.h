#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace nestara::server {

// Database connections opened as needed up to a limit, each used by one thread at a time. An idle
// connection found unusable when taken (its server restarted or went away) is replaced at once.
template <typename Connection>
class ConnectionPool {
public:
    using Open = std::function<std::unique_ptr<Connection>()>;
    using Usable = std::function<bool(Connection &)>;

    ConnectionPool(Open open, std::size_t maxConnections, Usable usable = [](Connection &) { return true; })
        : _open(std::move(open)), _usable(std::move(usable)), _maxConnections(maxConnections > 0 ? maxConnections : 1)
    {
    }

    class Lease {
    public:
        Lease(ConnectionPool &pool, std::unique_ptr<Connection> connection)
            : _pool(&pool), _connection(std::move(connection))
        {
        }
        ~Lease()
        {
            if (_connection)
                _pool->giveBack(std::move(_connection));
        }
        Lease(Lease &&) = default;
        Lease &operator=(Lease &&) = delete;
        Connection &connection() const { return *_connection; }
        // A connection found broken is closed rather than given back.
        void discard() { _pool->forget(std::move(_connection)); }

    private:
        ConnectionPool *_pool;
        std::unique_ptr<Connection> _connection;
    };

    // Waits while every connection is in use.
    Lease acquire()
    {
        std::unique_lock lock(_mutex);
        _returned.wait(lock, [this] { return !_idle.empty() || _opened < _maxConnections; });
        while (!_idle.empty()) {
            std::unique_ptr<Connection> connection = std::move(_idle.back());
            _idle.pop_back();
            if (_usable(*connection))
                return Lease(*this, std::move(connection));
            --_opened;
        }
        ++_opened;
        lock.unlock();
        try {
            return Lease(*this, _open());
        } catch (...) {
            lock.lock();
            --_opened;
            _returned.notify_one();
            throw;
        }
    }

private:
    void giveBack(std::unique_ptr<Connection> connection)
    {
        {
            const std::lock_guard lock(_mutex);
            _idle.push_back(std::move(connection));
        }
        _returned.notify_one();
    }
    void forget(std::unique_ptr<Connection> connection)
    {
        connection.reset();
        {
            const std::lock_guard lock(_mutex);
            --_opened;
        }
        _returned.notify_one();
    }

    const Open _open;
    const Usable _usable;
    const std::size_t _maxConnections;
    std::mutex _mutex;
    std::condition_variable _returned;
    std::vector<std::unique_ptr<Connection>> _idle;
    std::size_t _opened = 0;
};

} // namespace nestara::server
