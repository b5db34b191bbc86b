#include "server/sign_in/one_time_code.h"

#include "server/api/tokens.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <array>
#include <stdexcept>

namespace nestara::server {

namespace {

constexpr std::uint32_t kCodes = 1'000'000;
// The largest multiple of a million that fits: draws from here up are taken again.
constexpr std::uint64_t kFairLimit = (std::uint64_t{1} << 32) / kCodes * kCodes;

std::uint32_t randomDraw()
{
    std::array<unsigned char, 4> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
        throw std::runtime_error("no random bytes available");
    std::uint32_t value = 0;
    for (unsigned char byte : bytes)
        value = (value << 8) | byte;
    return value;
}

} // namespace

std::optional<std::string> codeFromDraw(std::uint32_t draw)
{
    if (draw >= kFairLimit)
        return std::nullopt;
    std::string code = std::to_string(draw % kCodes);
    code.insert(0, kCodeLength - code.size(), '0');
    return code;
}

std::string newSignInCode()
{
    for (;;) {
        if (auto code = codeFromDraw(randomDraw()))
            return *code;
    }
}

std::string CodeHasher::hash(std::string_view phone, std::string_view code) const
{
    // The number is part of what is hashed, so one number's hash never matches another's code.
    std::string message;
    message.reserve(phone.size() + 1 + code.size());
    message.append(phone).append(1, ':').append(code);
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), _secret.data(), static_cast<int>(_secret.size()),
              reinterpret_cast<const unsigned char *>(message.data()), message.size(), digest.data(), &length))
        throw std::runtime_error("HMAC-SHA256 failed");
    return toHex(digest.data(), length);
}

} // namespace nestara::server
