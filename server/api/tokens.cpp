/*
 * Draws random tokens and codes from OpenSSL and hashes tokens, returning each as text. Random
 * token bytes and digests both pass through toHex, while the verify code becomes a decimal number.
 * A failing OpenSSL call throws, so no caller receives a value built from unfilled bytes.
 */
#include "server/api/tokens.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cstdint>
#include <memory>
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

// SHA-256 looked up once: named by EVP_sha256(), OpenSSL looks the algorithm up again on every
// digest, which costs more than hashing a token.
const EVP_MD &sha256()
{
    static const std::unique_ptr<EVP_MD, decltype(&EVP_MD_free)> algorithm(EVP_MD_fetch(nullptr, "SHA256", nullptr),
                                                                           &EVP_MD_free);
    if (!algorithm)
        throw std::runtime_error("SHA-256 is not available");
    return *algorithm;
}

} // namespace

std::string toHex(const unsigned char *data, std::size_t size)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        // High half first, so the byte 0xA7 becomes "a7".
        hex += kDigits[data[i] >> 4];
        hex += kDigits[data[i] & 0x0F];
    }
    return hex;
}

std::string newAccessToken()
{
    const auto bytes = randomBytes<32>();
    return toHex(bytes.data(), bytes.size());
}

std::string hashToken(std::string_view token)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    // The buffer has room for OpenSSL's largest digest; length comes back as 32 here, so 64 digits
    // are returned.
    if (EVP_Digest(token.data(), token.size(), digest.data(), &length, &sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    return toHex(digest.data(), length);
}

std::string newVerifyCode()
{
    const auto bytes = randomBytes<4>();
    std::uint32_t value = 0;
    for (unsigned char byte : bytes)
        value = (value << 8) | byte;
    // The remainder lies between 0 and 899999, so the sum has six digits without padding: a value
    // of 900005 leaves 5 and gives 100005.
    std::string code = std::to_string(100000 + value % 900000);
    return code;
}

} // namespace nestara::server
