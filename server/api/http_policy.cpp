#include "server/api/http_policy.h"

#include "server/api/api_error.h"
#include "server/api/router.h"
#include "server/domain/text_checks.h"

#include <algorithm>
#include <chrono>
#include <optional>

namespace nestara::server {

namespace {

using Clock = std::chrono::steady_clock;

// Each worker answers one request at a time, from routing to the log line.
thread_local std::optional<Clock::time_point> requestStart;

bool hasEncodedBody(const httplib::Request &request)
{
    const std::string encoding = request.get_header_value("Content-Encoding");
    return !encoding.empty() && encoding != "identity";
}

bool isWellFormedText(const httplib::Request &request)
{
    return isValidUtf8(request.path) && std::all_of(request.params.begin(), request.params.end(), [](const auto &param) {
        return isValidUtf8(param.first) && isValidUtf8(param.second);
    });
}

httplib::Server::HandlerResponse refuse(httplib::Response &response, int status, const char *detail)
{
    // Whatever body follows is left unread, so the connection cannot carry another request.
    response.set_header("Connection", "close");
    sendError(response, status, detail);
    return httplib::Server::HandlerResponse::Handled;
}

} // namespace

void installHttpPolicy(httplib::Server &server, RequestLog &log, ConnectionWatchdog *watchdog)
{
    server.set_pre_routing_handler([](const httplib::Request &request, httplib::Response &response) {
        requestStart = Clock::now();
        if (request.has_header("Transfer-Encoding"))
            return refuse(response, 413, messages::kBodyOfUnknownSize);
        if (hasEncodedBody(request))
            return refuse(response, 415, messages::kEncodedBody);
        if (!isWellFormedText(request))
            return refuse(response, 400, messages::kInvalidText);
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server.set_logger([&log, watchdog](const httplib::Request &request, const httplib::Response &response) {
        const auto elapsed = requestStart ? Clock::now() - *requestStart : Clock::duration::zero();
        requestStart.reset();
        log.access(request, response.status, std::chrono::duration_cast<std::chrono::microseconds>(elapsed));
        if (watchdog)
            watchdog->finished(request);
    });
}

} // namespace nestara::server
