/*
 * Decides from the head of a request whether it is refused, and builds the error replies for
 * requests that fail at the protocol level. refuseHead runs the checks in a fixed order and
 * returns the first failure; screenRequest applies it with the API's JSON type and turns a refusal
 * into a response. An empty result means the request may go on.
 */
#include "server/api/http_policy.h"

#include "server/api/api_error.h"
#include "server/api/router.h"
#include "server/domain/text_checks.h"

#include <algorithm>

namespace nestara::server {

namespace {

bool hasEncodedBody(const HttpRequest &request)
{
    const auto encoding = request.headers.find("Content-Encoding");
    // A missing or empty header and "identity" in any letter case all mean the body is sent as it
    // is.
    return encoding && !encoding->empty() && !equalsIgnoringCase(*encoding, "identity");
}

// For the API, a body of another type than JSON is one a web page may send to any site without
// asking it first. (A GET or HEAD with a body is refused for the body itself.)
bool hasBodyOtherThan(const HttpRequest &request, std::string_view bodyType)
{
    const auto length = request.headers.find("Content-Length");
    // A length made only of zeros, such as "0" or "000", counts as no body and needs no type.
    if (request.method == "GET" || request.method == "HEAD" || !length || length->find_first_not_of('0') == std::string_view::npos)
        return false;
    // A body without a Content-Type is compared as an empty type, and so is refused.
    std::string_view type = request.headers.find("Content-Type").value_or("");
    // Drops parameters and surrounding blanks: "application/json ; charset=utf-8" becomes
    // "application/json".
    type = type.substr(0, type.find(';'));
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t'))
        type.remove_suffix(1);
    while (!type.empty() && (type.front() == ' ' || type.front() == '\t'))
        type.remove_prefix(1);
    return !equalsIgnoringCase(type, bodyType);
}

bool isWellFormedText(const HttpRequest &request)
{
    return isValidUtf8(request.path) && std::all_of(request.query.begin(), request.query.end(), [](const auto &param) {
        return isValidUtf8(param.first) && isValidUtf8(param.second);
    });
}

} // namespace

std::optional<HeadRefusal> refuseHead(const HttpRequest &head, std::string_view bodyType, const char *wrongType)
{
    // Which site a request is for must not be left to guess.
    if (head.headers.count("Host") != 1)
        return HeadRefusal{400, messages::kBadHost};
    // Must come before the type check, which judges by Content-Length alone and would take a
    // chunked body for none.
    if (head.headers.has("Transfer-Encoding"))
        return HeadRefusal{413, messages::kBodyOfUnknownSize};
    if (hasEncodedBody(head))
        return HeadRefusal{415, messages::kEncodedBody};
    if (hasBodyOtherThan(head, bodyType))
        return HeadRefusal{415, wrongType};
    if (!isWellFormedText(head))
        return HeadRefusal{400, messages::kInvalidText};
    return std::nullopt;
}

std::optional<HttpResponse> screenRequest(const HttpRequest &head)
{
    if (const auto refusal = refuseHead(head, "application/json", messages::kNotJson))
        return errorResponse(refusal->status, refusal->detail);
    return std::nullopt;
}

HttpResponse protocolRefusal(int status)
{
    switch (status) {
    case 413: return errorResponse(413, messages::kTooLarge);
    case 414: return errorResponse(414, messages::kUrlTooLong);
    case 431: return errorResponse(431, messages::kHeadTooLarge);
    case 503: {
        HttpResponse busy = errorResponse(503, messages::kBusy);
        // Asks the client to try again after one second.
        busy.headers.emplace_back("Retry-After", "1");
        return busy;
    }
    // Any status without its own case is answered as a plain 400.
    default: return errorResponse(400, messages::kBadRequest);
    }
}

} // namespace nestara::server
