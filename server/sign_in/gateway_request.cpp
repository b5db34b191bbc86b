/*
 * Builds the HTTP request for one message from a configured gateway, and reads the gateway's
 * answer. One template filler serves the URL target, headers, form and JSON body; callers choose
 * the encoding that fits each place. The success check looks at the status first and the body only
 * when a success field is configured. The same filler also produces the URL for the log, with a
 * mask in place of the key.
 */
#include "server/sign_in/gateway_request.h"

#include <array>
#include <functional>
#include <string_view>

namespace nestara::server {

namespace {

using Json = nlohmann::ordered_json;
using Encode = std::function<std::string(std::string_view)>;

// Works byte by byte, so a UTF-8 letter becomes several escapes. A space gives %20 and a plus
// gives %2B, which matters in forms, where a bare plus reads as a space.
std::string percentEncoded(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // Plain char may be signed; a negative value would index outside kHex below.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

std::string asIs(std::string_view text)
{
    return std::string(text);
}

// One pass over the template: a value that itself holds "{key}" is never filled in again.
std::string filled(std::string_view pattern, const std::array<std::pair<std::string_view, std::string_view>, 4> &values,
                   const Encode &encode)
{
    std::string out;
    for (std::size_t i = 0; i < pattern.size();) {
        bool replaced = false;
        if (pattern[i] == '{') {
            for (const auto &[name, value] : values) {
                // Compares the name together with its closing brace; substr stops at the end of
                // the pattern, so a cut-off "{ke" simply fails to match. For "{key}" the index
                // then moves 3 + 2 = 5 characters.
                if (pattern.substr(i + 1, name.size() + 1) == std::string(name) + "}") {
                    out += encode(value);
                    i += name.size() + 2;
                    replaced = true;
                    break;
                }
            }
        }
        // Unknown names such as "{other}" and lone braces come out unchanged.
        if (!replaced)
            out += pattern[i++];
    }
    return out;
}

// Recurses through objects and arrays, filling string values only; object keys, numbers and
// booleans stay as configured. Values go in unescaped because dump() escapes them later.
Json filledJson(const Json &pattern, const std::array<std::pair<std::string_view, std::string_view>, 4> &values)
{
    if (pattern.is_string())
        return filled(pattern.get_ref<const std::string &>(), values, asIs);
    Json out = pattern;
    if (pattern.is_object() || pattern.is_array()) {
        for (auto it = out.begin(); it != out.end(); ++it)
            *it = filledJson(*it, values);
    }
    return out;
}

} // namespace

GatewayRequest gatewayRequest(const SmsGatewayConfig &config, const OutgoingMessage &message)
{
    // Holds views into message and config, so both must outlive the filling.
    const std::array<std::pair<std::string_view, std::string_view>, 4> values = {
        {{"phone", message.phone}, {"text", message.text}, {"code", message.code}, {"key", config.key}}};
    GatewayRequest request{config.method, config.address, {}, {}};
    request.address.target = filled(config.address.target, values, percentEncoded);
    for (const auto &[name, value] : config.headers)
        request.headers.emplace_back(name, filled(value, values, asIs));
    switch (config.bodyKind) {
    case GatewayBody::None:
        break;
    case GatewayBody::Form:
        request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
        for (const auto &[name, value] : config.form) {
            if (!request.body.empty())
                request.body += '&';
            // The equals sign makes the body non-empty after the first pair, so the separator test
            // holds even for an empty name and value.
            request.body += percentEncoded(name) + '=' + filled(value, values, percentEncoded);
        }
        break;
    case GatewayBody::Json:
        request.headers.emplace_back("Content-Type", "application/json");
        request.body = filledJson(config.json, values).dump();
        break;
    }
    return request;
}

bool gatewayTookMessage(const SmsGatewayConfig &config, int status, const std::string &body)
{
    if (status < 200 || status > 299)
        return false;
    if (!config.success)
        return true;
    // With exceptions off, a body that is not JSON yields a discarded value, which fails the
    // is_object() test below.
    const Json answer = Json::parse(body, nullptr, false);
    const Json *node = &answer;
    for (const std::string &name : config.success->path) {
        if (!node->is_object() || !node->contains(name))
            return false;
        // The contains() check must come first: operator[] on a const object requires the key to
        // exist.
        node = &(*node)[name];
    }
    // Types count: the string "1" does not equal the number 1.
    return *node == config.success->equals;
}

std::string gatewayUrlForLog(const SmsGatewayConfig &config)
{
    const std::string mask = "***";
    // Phone, text and code map to their own placeholders, so the log shows the template.
    const std::array<std::pair<std::string_view, std::string_view>, 4> values = {
        {{"phone", "{phone}"}, {"text", "{text}"}, {"code", "{code}"}, {"key", mask}}};
    return filled(config.url, values, asIs);
}

} // namespace nestara::server
