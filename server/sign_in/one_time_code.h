#pragma once

// The codes themselves: drawn from the system's cryptographic generator, and kept only as a hash
// keyed with the service's secret, so a copy of the database does not reveal a live code.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nestara::server {

inline constexpr std::size_t kCodeLength = 6;

// Six digits from one 32-bit draw, or none when the draw falls in the uneven tail above the last
// whole million (taking those would make low codes likelier).
std::optional<std::string> codeFromDraw(std::uint32_t draw);

// A new code, every one of the million equally likely.
std::string newSignInCode();

// HMAC-SHA256 of the number and the code under the service's secret, as hex.
class CodeHasher {
public:
    explicit CodeHasher(std::string secret) : _secret(std::move(secret)) {}

    std::string hash(std::string_view phone, std::string_view code) const;

private:
    const std::string _secret;
};

} // namespace nestara::server
