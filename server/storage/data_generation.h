#pragma once

// Counts the writes the database has seen, by any connection of any process, through the
// dialect's change signal: what tells a reply or a session kept in memory from a stale one.

#include "server/storage/sql_dialect.h"
#include "server/storage/store.h"

#include <cstdint>
#include <mutex>
#include <optional>

namespace nestara::server {

class DataGeneration {
public:
    explicit DataGeneration(std::optional<ChangeSignal> signal) : _signal(std::move(signal)) {}

    // The generation now: it moves on whenever the signal changed since it was last read. None
    // without a signal, when the database is busy, or (Wait::No) while another thread reads it.
    std::optional<std::uint64_t> current(Wait wait);

private:
    std::mutex _mutex;
    const std::optional<ChangeSignal> _signal;
    std::optional<std::int64_t> _lastSignal;
    std::uint64_t _generation = 0;
};

} // namespace nestara::server
