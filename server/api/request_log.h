#pragma once

// Lines on standard error that an operator reads: one per request, and the cause of every 500.
// A line names the method and the path (never the query's values), and never carries a token or a body.

#include "server/http/message.h"

#include <chrono>
#include <mutex>
#include <ostream>
#include <string_view>

namespace nestara::server {

class RequestLog {
public:
    explicit RequestLog(std::ostream &out) : _out(out) {}

    // An exception that became a 500.
    void failure(const HttpRequest &request, std::string_view cause);
    void access(const HttpRequest &request, int status, std::chrono::microseconds duration);

private:
    void write(const std::string &line);

    std::mutex _mutex;
    std::ostream &_out;
};

} // namespace nestara::server
