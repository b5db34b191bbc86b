/*
 * Turns the change signals of several connections into one shared counter. A read locks one
 * reader, queries its signal and moves the counter on if the value differs from that reader's
 * last. Successful reads are also kept with their start time, so since() can reuse one instead of
 * querying.
 */
#include "server/storage/data_generation.h"

namespace nestara::server {

DataGeneration::DataGeneration(const SqlDialect &dialect, std::size_t readers)
{
    for (std::size_t i = 0; i < readers; ++i) {
        auto signal = dialect.changeSignal();
        // Without a signal no reader exists, and current() returns none.
        if (!signal)
            return;
        _readers.push_back(std::make_unique<Reader>());
        _readers.back()->signal = std::move(*signal);
    }
}

std::optional<std::uint64_t> DataGeneration::current(Wait wait)
{
    if (_readers.empty())
        return std::nullopt;
    for (const auto &reader : _readers) {
        std::unique_lock lock(reader->mutex, std::try_to_lock);
        if (lock)
            return read(*reader);
    }
    if (wait == Wait::No)
        return std::nullopt;
    // Takes readers in turn, which spreads waiting threads.
    Reader &reader = *_readers[_nextWait++ % _readers.size()];
    const std::lock_guard lock(reader.mutex);
    return read(reader);
}

std::optional<std::uint64_t> DataGeneration::since(std::chrono::steady_clock::time_point since)
{
    {
        const std::lock_guard lock(_latestMutex);
        // Begun strictly later: whatever was written before `since` is in it.
        if (_latest.began > since)
            return _latest.generation;
    }
    return current(Wait::No);
}

std::optional<std::uint64_t> DataGeneration::read(Reader &reader)
{
    // Taken before the query: a write made while it runs may be missing from the result.
    const auto began = std::chrono::steady_clock::now();
    const auto generation = readSignal(reader);
    if (generation) {
        const std::lock_guard lock(_latestMutex);
        // Reads can finish out of order; an older one must not replace a newer.
        if (began > _latest.began)
            _latest = Reading{began, *generation};
    }
    return generation;
}

std::optional<std::uint64_t> DataGeneration::readSignal(Reader &reader)
{
    try {
        const auto row = reader.signal.connection->query(reader.signal.query).first();
        if (!row)
            return std::nullopt;
        const std::int64_t signal = row->integer(0);
        // A first read counts as a change too, and one write can move the counter once per reader.
        if (reader.lastSignal != signal) {
            reader.lastSignal = signal;
            return ++_generation;
        }
        return _generation.load();
    } catch (const SqlError &) {
        // Unknown this time; a later read compares with the last value seen, so nothing is missed.
        return std::nullopt;
    }
}

} // namespace nestara::server
