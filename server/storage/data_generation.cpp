#include "server/storage/data_generation.h"

namespace nestara::server {

std::optional<std::uint64_t> DataGeneration::current(Wait wait)
{
    if (!_signal)
        return std::nullopt;
    std::unique_lock lock(_mutex, std::defer_lock);
    if (wait == Wait::Yes)
        lock.lock();
    else if (!lock.try_lock())
        return std::nullopt;
    try {
        const auto row = _signal->connection->query(_signal->query).first();
        if (!row)
            return std::nullopt;
        const std::int64_t signal = row->integer(0);
        if (_lastSignal != signal) {
            _lastSignal = signal;
            ++_generation;
        }
        return _generation;
    } catch (const SqlError &) {
        // Unknown this time; a later read compares with the last value seen, so nothing is missed.
        return std::nullopt;
    }
}

} // namespace nestara::server
