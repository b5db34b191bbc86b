#pragma once

// Lines gathered in memory and written to a stream in the order they were added: by a thread of
// its own a short while after they came, at once when many are waiting, and all of them when it
// is destroyed. A line costs its writer an append under a lock instead of a system call.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>

namespace nestara::server {

class BufferedLines {
public:
    BufferedLines(std::ostream &out, std::chrono::milliseconds period, std::size_t maxPendingBytes = 64 * 1024);
    ~BufferedLines();
    BufferedLines(const BufferedLines &) = delete;
    BufferedLines &operator=(const BufferedLines &) = delete;

    // `line` without its newline; from any thread.
    void add(std::string_view line);
    // Writes every line added so far.
    void flush();

private:
    void flushEvery(const std::stop_token &stop);

    std::ostream &_out;
    const std::chrono::milliseconds _period;
    const std::size_t _maxPendingBytes;
    std::mutex _pendingMutex;
    std::string _pending;
    // Held from taking the pending lines to writing them, so lines reach the stream in order.
    std::mutex _writeMutex;
    std::string _writing;
    std::mutex _waitMutex;
    std::condition_variable_any _wake;
    std::jthread _flusher; // last: it runs on the members above
};

} // namespace nestara::server
