/*
 * Collects lines in one string and writes them out in batches from a second one. The background
 * thread, a writer that fills the buffer and the destructor all go through flush(), which swaps
 * the two strings.
 */
#include "server/api/buffered_lines.h"

namespace nestara::server {

BufferedLines::BufferedLines(std::ostream &out, std::chrono::milliseconds period, std::size_t maxPendingBytes)
    : _out(out), _period(period), _maxPendingBytes(maxPendingBytes),
      _flusher([this](const std::stop_token &stop) { flushEvery(stop); })
{
}

BufferedLines::~BufferedLines()
{
    // The stop request also ends the wait in flushEvery(), so join() need not sit out the period.
    _flusher.request_stop();
    _flusher.join();
    flush();
}

void BufferedLines::add(std::string_view line)
{
    bool full = false;
    {
        const std::lock_guard lock(_pendingMutex);
        _pending.append(line);
        _pending.push_back('\n');
        full = _pending.size() >= _maxPendingBytes;
    }
    // Checked after the lock is released, since flush() takes `_pendingMutex` itself.
    if (full)
        flush();
}

void BufferedLines::flush()
{
    const std::lock_guard writing(_writeMutex);
    {
        const std::lock_guard lock(_pendingMutex);
        _writing.swap(_pending);
    }
    if (_writing.empty())
        return;
    _out.write(_writing.data(), static_cast<std::streamsize>(_writing.size()));
    _out.flush();
    _writing.clear();
}

void BufferedLines::flushEvery(const std::stop_token &stop)
{
    std::unique_lock lock(_waitMutex);
    while (!stop.stop_requested()) {
        // The predicate is always false, so only the period or a stop request ends the wait.
        _wake.wait_for(lock, stop, _period, [] { return false; });
        lock.unlock();
        flush();
        lock.lock();
    }
}

} // namespace nestara::server
