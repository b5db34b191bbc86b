#include "server/api/tokens.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cstdint>
#include <stdexcept>

namespace nestara::server {

namespace {

template <std::size_t N>
std::array<unsigned char, N> randomBytes()
{
    std::array<unsigned char, N> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
        throw std::runtime_error("no random bytes available");
    return bytes;
}

std::string toHex(const unsigned char *data, std::size_t size)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        hex += kDigits[data[i] >> 4];
        hex += kDigits[data[i] & 0x0F];
    }
    return hex;
}

} // namespace

std::string newAccessToken()
{
    const auto bytes = randomBytes<32>();
    return toHex(bytes.data(), bytes.size());
}

std::string hashToken(std::string_view token)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(token.data(), token.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    return toHex(digest.data(), length);
}

std::string newVerifyCode()
{
    const auto bytes = randomBytes<4>();
    std::uint32_t value = 0;
    for (unsigned char byte : bytes)
        value = (value << 8) | byte;
    std::string code = std::to_string(100000 + value % 900000);
    return code;
}

} // namespace nestara::server
