#pragma once

// An SMS gateway described by a JSON file, so any HTTP(S) gateway fits without code: where to
// send, what headers and body to send with {phone}, {text}, {code} and {key} in them, and what in
// the answer means the message was taken. The key itself is never in the file: it comes from an
// environment variable, a file readable by its owner only, or a systemd credential.

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace nestara::server {

// A configuration that cannot work; the message says why, for the operator.
class GatewayConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct GatewayAddress {
    bool https = true;
    std::string host;
    std::string port;
    std::string target; // path and query, still with its placeholders
};

enum class GatewayBody { None, Form, Json };

// The answer's field (a dotted path into its JSON) that must hold a value for success.
struct GatewaySuccess {
    std::vector<std::string> path;
    nlohmann::ordered_json equals;
};

struct SmsGatewayConfig {
    std::string method = "POST";
    std::string url; // as written, for the log with the key masked
    GatewayAddress address;
    std::vector<std::pair<std::string, std::string>> headers;
    GatewayBody bodyKind = GatewayBody::None;
    std::vector<std::pair<std::string, std::string>> form;
    nlohmann::ordered_json json;
    std::optional<GatewaySuccess> success; // none: any 2xx answer
    std::chrono::milliseconds timeout{10'000};
    int retries = 2;
    std::chrono::milliseconds backoff{1'000};
    std::optional<std::string> caFile; // trusted besides the system's authorities
    std::string key;
};

// Reads and checks the file and the key; throws GatewayConfigError.
SmsGatewayConfig loadGatewayConfig(const std::string &path);

} // namespace nestara::server
