#include "server/api/request_log.h"

#include <nlohmann/json.hpp>

namespace nestara::server {

namespace {

using Json = nlohmann::ordered_json;

Json describe(const HttpRequest &request, const char *event)
{
    // The query is kept apart from the path, so the path carries no parameter values.
    return Json{{"event", event}, {"method", request.method}, {"path", request.path}};
}

std::string dumped(const Json &json)
{
    // Outside text may be invalid UTF-8; the log must still be written.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

void RequestLog::failure(const HttpRequest &request, std::string_view cause)
{
    Json line = describe(request, "error");
    line["message"] = std::string(cause);
    _lines.add(dumped(line));
}

void RequestLog::access(const HttpRequest &request, int status, std::chrono::microseconds duration)
{
    Json line = describe(request, "request");
    line["status"] = status;
    line["ms"] = static_cast<double>(duration.count()) / 1000.0;
    _lines.add(dumped(line));
}

} // namespace nestara::server
