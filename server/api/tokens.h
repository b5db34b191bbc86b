#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nestara::server {

// 256 random bits from the system's cryptographic generator, as 64 hex digits.
std::string newAccessToken();

// SHA-256 of the token, as hex: what the store keeps instead of the token.
std::string hashToken(std::string_view token);

// Bytes as lowercase hex.
std::string toHex(const unsigned char *data, std::size_t size);

// A six-digit code printed on the family's club card.
std::string newVerifyCode();

} // namespace nestara::server
