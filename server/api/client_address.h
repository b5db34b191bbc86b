#pragma once

// The address a client is counted by.

#include "server/http/message.h"

#include <string>

namespace nestara::server {

// The connection's own address; behind a balancer on this machine (`behindLocalProxy`), for a
// connection from loopback, the address the balancer put last in its one X-Forwarded-For field
// when that is an IP address. Anything else the header holds is the client's own claim or junk,
// and the connection's address is counted instead.
std::string countedClientAddress(const HttpRequest &request, bool behindLocalProxy);

} // namespace nestara::server
