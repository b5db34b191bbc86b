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
    return encoding && !encoding->empty() && !equalsIgnoringCase(*encoding, "identity");
}

bool isWellFormedText(const HttpRequest &request)
{
    return isValidUtf8(request.path) && std::all_of(request.query.begin(), request.query.end(), [](const auto &param) {
        return isValidUtf8(param.first) && isValidUtf8(param.second);
    });
}

} // namespace

std::optional<HttpResponse> screenRequest(const HttpRequest &head)
{
    if (head.headers.has("Transfer-Encoding"))
        return errorResponse(413, messages::kBodyOfUnknownSize);
    if (hasEncodedBody(head))
        return errorResponse(415, messages::kEncodedBody);
    if (!isWellFormedText(head))
        return errorResponse(400, messages::kInvalidText);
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
        busy.headers.emplace_back("Retry-After", "1");
        return busy;
    }
    default: return errorResponse(400, messages::kBadRequest);
    }
}

} // namespace nestara::server
