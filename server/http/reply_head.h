#pragma once

// The head of a reply as it goes on the wire, written straight into one string: a reply that
// waits in memory costs a few appends, not a message object built field by field.

#include "server/http/message.h"

#include <string>

namespace nestara::server {

// Whether a reply of this status carries a body at all (none for 1xx, 204 and 304).
bool statusAllowsBody(int status);

// The status line and fields of `response` for an HTTP/1.`minor` client, with the
// Content-Length of its body (also for HEAD, which is sent without it) and, when the connection's
// fate differs from the version's default, a Connection field.
std::string replyHead(const HttpResponse &response, unsigned version, bool keepAlive);

} // namespace nestara::server
