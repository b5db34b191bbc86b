#include "server/sign_in/sms_gateway_sender.h"

#include "server/sign_in/gateway_request.h"

#include <algorithm>
#include <thread>

namespace nestara::server {

namespace {

// A gateway may ask for a longer pause than a family waits for a reply.
constexpr std::chrono::seconds kLongestPause{10};

} // namespace

SmsGatewaySender::SmsGatewaySender(SmsGatewayConfig config, std::string appHost, RequestLog &log)
    : _config(std::move(config)), _appHost(std::move(appHost)), _urlForLog(gatewayUrlForLog(_config)), _log(log),
      _client(_config.caFile)
{
}

void SmsGatewaySender::send(const std::string &phone, const std::string &code)
{
    const GatewayRequest request = gatewayRequest(_config, OutgoingMessage{phone, signInMessage(_appHost, code), code});
    const int attempts = 1 + _config.retries;
    std::chrono::milliseconds pause = _config.backoff;
    for (int attempt = 1;; ++attempt) {
        std::string failure;
        std::optional<std::chrono::seconds> askedPause;
        try {
            const GatewayAnswer answer = _client.exchange(request, _config.timeout);
            if (gatewayTookMessage(_config, answer.status, answer.body))
                return;
            // The body is never logged: a gateway may echo the message in it.
            failure = "HTTP " + std::to_string(answer.status) +
                      (answer.status >= 200 && answer.status <= 299 ? " without success in the body" : "");
            askedPause = answer.retryAfter;
        } catch (const GatewayUnreachable &error) {
            failure = error.what();
        }
        note("attempt " + std::to_string(attempt) + " of " + std::to_string(attempts) + " to " + _urlForLog +
             " failed: " + failure);
        if (attempt == attempts)
            throw CodeNotSent("the SMS gateway did not take the message");
        const auto wait = askedPause ? std::min<std::chrono::milliseconds>(*askedPause, kLongestPause) : pause;
        std::this_thread::sleep_for(wait);
        pause *= 2;
    }
}

void SmsGatewaySender::note(const std::string &line) const
{
    // Whatever the line quotes (an error text from below), the key never leaves in it.
    std::string masked = line;
    for (auto at = masked.find(_config.key); !_config.key.empty() && at != std::string::npos;
         at = masked.find(_config.key, at + 3))
        masked.replace(at, _config.key.size(), "***");
    _log.note("sms-gateway", masked);
}

} // namespace nestara::server
