/*
 * Hashes a fixed 16-byte namespace followed by the name, then stamps and prints the digest as a
 * lowercase UUID. Changing the namespace bytes or their place before the name would change every
 * id.
 */
#include "server/directory/uuid.h"

#include <openssl/sha.h>

#include <array>
#include <cstdio>
#include <vector>

namespace nestara::server::directory {

namespace {

// Fixed once: every Nestara id derives from it.
constexpr std::array<unsigned char, 16> kNamespace = {0x6d, 0x1f, 0x5b, 0x2e, 0x93, 0x4c, 0x4e, 0x8a,
                                                      0xb7, 0x05, 0x3c, 0x61, 0xe2, 0x9d, 0x70, 0x14};

} // namespace

std::string nestaraUuid(std::string_view name)
{
    std::vector<unsigned char> input(kNamespace.begin(), kNamespace.end());
    input.insert(input.end(), name.begin(), name.end());
    std::array<unsigned char, SHA_DIGEST_LENGTH> hash{};
    SHA1(input.data(), input.size(), hash.data());
    // The high four bits become version 5: 0xAB turns into 0x5B.
    hash[6] = static_cast<unsigned char>((hash[6] & 0x0F) | 0x50);
    // The top two bits become the variant 10: 0xFF turns into 0xBF.
    hash[8] = static_cast<unsigned char>((hash[8] & 0x3F) | 0x80);
    std::string text;
    char hex[3];
    // Only 16 of the 20 digest bytes are used, grouped 8-4-4-4-12.
    for (std::size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        std::snprintf(hex, sizeof hex, "%02x", hash[i]);
        text += hex;
    }
    return text;
}

} // namespace nestara::server::directory
