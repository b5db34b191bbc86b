#include "server/api/request_log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>

namespace nestara::server {

namespace {

using Json = nlohmann::json;

bool needsNoEscape(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; });
}

// A JSON string of outside text, which may be invalid UTF-8: the log must still be written.
void appendQuoted(std::string &line, std::string_view text)
{
    if (needsNoEscape(text)) { // nearly every path: printable ASCII, taken as it is
        line += '"';
        line += text;
        line += '"';
        return;
    }
    line += Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The fields every line starts with. The query is kept apart from the path, so the path carries
// no parameter values.
std::string lineStart(const HttpRequest &request, std::string_view event)
{
    std::string line;
    line.reserve(128);
    line += R"({"event":")";
    line += event;
    line += R"(","method":)";
    appendQuoted(line, request.method);
    line += R"(,"path":)";
    appendQuoted(line, request.path);
    return line;
}

} // namespace

void RequestLog::failure(const HttpRequest &request, std::string_view cause)
{
    std::string line = lineStart(request, "error");
    line += R"(,"message":)";
    appendQuoted(line, cause);
    line += '}';
    _lines.add(line);
}

void RequestLog::note(std::string_view event, std::string_view message)
{
    std::string line = R"({"event":)";
    appendQuoted(line, event);
    line += R"(,"message":)";
    appendQuoted(line, message);
    line += '}';
    _lines.add(line);
}

void RequestLog::access(const HttpRequest &request, int status, std::chrono::microseconds duration)
{
    std::string line = lineStart(request, "request");
    std::array<char, 64> number{};
    line += R"(,"status":)";
    line.append(number.data(), std::to_chars(number.begin(), number.end(), status).ptr);
    line += R"(,"ms":)";
    const double ms = static_cast<double>(duration.count()) / 1000.0;
    line.append(number.data(), std::to_chars(number.begin(), number.end(), ms, std::chars_format::fixed, 3).ptr);
    line += '}';
    _lines.add(line);
}

} // namespace nestara::server
