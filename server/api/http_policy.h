#pragma once

// What the service checks on every request before it reaches a route, and how it words the
// refusals of the HTTP layer.

#include "server/http/message.h"

#include <optional>
#include <string_view>

namespace nestara::server {

// Why a head is refused, whatever the listener serves: its status and a Persian sentence.
struct HeadRefusal {
    int status;
    const char *detail;
};
// The checks of screenRequest, with `bodyType` the one type a body may have and `wrongType` what
// a body of another type is told.
std::optional<HeadRefusal> refuseHead(const HttpRequest &head, std::string_view bodyType, const char *wrongType);

// Refuses a request without exactly one Host, bodies whose size is not declared up front (chunked)
// or that are compressed, since their decoded size is only known once they are read whole, bodies
// that are not application/json, and text that is not UTF-8 in the path or the query. Every such
// refusal closes the connection.
std::optional<HttpResponse> screenRequest(const HttpRequest &head);

// The reply for a request refused by the HTTP layer (400, 413, 414, 431, 503).
HttpResponse protocolRefusal(int status);

} // namespace nestara::server
