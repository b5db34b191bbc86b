#pragma once

#include "server/api/request_log.h"
#include "server/sign_in/code_sender.h"
#include "server/sign_in/gateway_client.h"
#include "server/sign_in/gateway_config.h"

#include <string>

namespace nestara::server {

// Sends the code as a text message through the configured gateway. A failed attempt (no answer,
// an error status, or a body that does not report success) is tried again after a growing pause,
// or the pause the gateway asks for within a bound, a configured number of times. Every failure is
// logged with the key masked and without the number, the text or the code.
class SmsGatewaySender final : public CodeSender {
public:
    SmsGatewaySender(SmsGatewayConfig config, std::string appHost, RequestLog &log);

    void send(const std::string &phone, const std::string &code) override;

private:
    void note(const std::string &line) const;

    const SmsGatewayConfig _config;
    const std::string _appHost;
    const std::string _urlForLog;
    RequestLog &_log;
    GatewayClient _client;
};

} // namespace nestara::server
