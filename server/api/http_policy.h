#pragma once

// What the service checks on every request before it reaches a route, and what it writes after.

#include "server/api/connection_watchdog.h"
#include "server/api/request_log.h"

#include <httplib.h>

namespace nestara::server {

// Refuses bodies whose size is not declared up front (chunked) or that are compressed, since their
// decoded size is only known once they are read whole; refuses text that is not UTF-8 in the path
// or the query; writes one access-log line per request. `watchdog` may be null.
void installHttpPolicy(httplib::Server &server, RequestLog &log, ConnectionWatchdog *watchdog);

} // namespace nestara::server
