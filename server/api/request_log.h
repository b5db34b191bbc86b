#pragma once

// Lines on standard error that an operator reads: one per request, and the cause of every 500.
// A line names the method and the path (never the query's values), and never carries a token or a body.
// Lines are written in batches, a short while after they happen, and all of them at the end.

#include "server/api/buffered_lines.h"
#include "server/http/message.h"

#include <chrono>
#include <cstddef>
#include <ostream>
#include <string_view>

namespace nestara::server {

class RequestLog {
public:
    explicit RequestLog(std::ostream &out, std::chrono::milliseconds flushPeriod = std::chrono::milliseconds(50))
        : _lines(out, flushPeriod, kMaxPendingBytes)
    {
    }

    // An exception that became a 500.
    void failure(const HttpRequest &request, std::string_view cause);
    void access(const HttpRequest &request, int status, std::chrono::microseconds duration);
    // A line of the service's own, not tied to a request (a gateway that failed, say).
    void note(std::string_view event, std::string_view message);
    // Writes every line so far.
    void flush() { _lines.flush(); }

private:
    // Far more than a period's lines at full load, so the I/O threads seldom write themselves.
    static constexpr std::size_t kMaxPendingBytes = 1024 * 1024;

    BufferedLines _lines;
};

} // namespace nestara::server
