#pragma once

// The request a gateway configuration makes for one message, and what its answer means.

#include "server/sign_in/gateway_config.h"

#include <string>
#include <utility>
#include <vector>

namespace nestara::server {

struct OutgoingMessage {
    std::string phone;
    std::string text;
    std::string code;
};

struct GatewayRequest {
    std::string method;
    GatewayAddress address; // its target filled in
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

// The placeholders filled in: percent-encoded in the URL and the form, as JSON text in the JSON
// body, as they are in headers.
GatewayRequest gatewayRequest(const SmsGatewayConfig &config, const OutgoingMessage &message);

// A 2xx answer whose body, when the configuration names a success field, holds the value it names.
bool gatewayTookMessage(const SmsGatewayConfig &config, int status, const std::string &body);

// The configured URL for the log: the key masked, no number, text or code in it.
std::string gatewayUrlForLog(const SmsGatewayConfig &config);

} // namespace nestara::server
