#pragma once

#include "server/storage/sqlite_db.h"

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace nestara::server {

// Connections to one SQLite file, opened as needed up to a limit. In WAL mode readers on separate
// connections run side by side; writers still take turns.
class SqlitePool {
public:
    SqlitePool(std::string path, std::size_t maxConnections);

    class Lease {
    public:
        Lease(SqlitePool &pool, std::unique_ptr<Database> db) : _pool(&pool), _db(std::move(db)) {}
        ~Lease();
        Lease(Lease &&) = default;
        Lease &operator=(Lease &&) = delete;
        const Database &db() const { return *_db; }

    private:
        SqlitePool *_pool;
        std::unique_ptr<Database> _db;
    };

    // Waits while every connection is in use.
    Lease acquire();

private:
    void giveBack(std::unique_ptr<Database> db);

    const std::string _path;
    const std::size_t _maxConnections;
    std::mutex _mutex;
    std::condition_variable _returned;
    std::vector<std::unique_ptr<Database>> _idle;
    std::size_t _open = 0;
};

} // namespace nestara::server
