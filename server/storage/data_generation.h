#pragma once

// Counts the writes the database has seen, by any connection of any process, through the
// dialect's change signal: what tells a reply or a session kept in memory from a stale one.

#include "server/storage/sql_dialect.h"
#include "server/storage/store.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace nestara::server {

class DataGeneration {
public:
    // `readers`: how many threads can read the generation at once, each on a signal connection
    // of its own, so that the I/O threads seldom find them all taken.
    DataGeneration(const SqlDialect &dialect, std::size_t readers);

    // The generation now: it moves on whenever a signal changed since that signal was last read.
    // None without a signal, when the database is busy, or (Wait::No) while every signal is taken.
    std::optional<std::uint64_t> current(Wait wait);
    // The generation from a read begun after `since`: the latest read when it began later (made
    // for another request), else a read now. Never waits.
    std::optional<std::uint64_t> since(std::chrono::steady_clock::time_point since);

private:
    // One connection's view. Its values mean nothing to another connection, so each one compares
    // only with its own last value; the generation is shared. Each one moves the generation on at
    // its first read after any write, so a read after a write never returns a generation that was
    // current before it.
    struct Reader {
        std::mutex mutex;
        ChangeSignal signal;
        std::optional<std::int64_t> lastSignal;
    };
    // A read that succeeded, and when it began.
    struct Reading {
        std::chrono::steady_clock::time_point began;
        std::uint64_t generation = 0;
    };
    // Reads the reader's signal and keeps the result as the latest when it began last.
    std::optional<std::uint64_t> read(Reader &reader);
    std::optional<std::uint64_t> readSignal(Reader &reader);

    std::vector<std::unique_ptr<Reader>> _readers;
    std::atomic<std::uint64_t> _generation = 0;
    std::atomic<std::size_t> _nextWait = 0;
    std::mutex _latestMutex;
    Reading _latest;
};

} // namespace nestara::server
