#pragma once

// One HTTP(S) exchange with a gateway, bounded in time as a whole (name lookup included). HTTPS
// checks the gateway's certificate against the system's authorities and its host name.

#include "server/sign_in/gateway_request.h"

#include <boost/asio/ssl/context.hpp>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>

namespace nestara::server {

// No answer came (no connection, a broken one, or the time ran out).
class GatewayUnreachable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct GatewayAnswer {
    int status = 0;
    std::string body;
    std::optional<std::chrono::seconds> retryAfter;
};

class GatewayClient {
public:
    // `caFile`: an authority trusted besides the system's.
    explicit GatewayClient(const std::optional<std::string> &caFile);

    // Throws GatewayUnreachable.
    GatewayAnswer exchange(const GatewayRequest &request, std::chrono::milliseconds timeout);

private:
    boost::asio::ssl::context _tls;
};

} // namespace nestara::server
