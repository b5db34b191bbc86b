/*
 * Computes XXH64 over a byte string. Inputs of 32 bytes or more are first folded through four
 * parallel lanes, which are then merged into one value; shorter ones start from the seed alone.
 * The remaining bytes are taken in steps of 8, 4 and 1, and a final mix spreads the result over
 * all 64 bits.
 */
#include "server/api/body_hash.h"

#include <bit>
#include <cstring>

namespace nestara::server {

namespace {

// These constants are part of the algorithm: changing one changes the hashes and every entity tag
// made from them.
constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ULL;
constexpr std::uint64_t kPrime4 = 0x85EBCA77C2B2AE63ULL;
constexpr std::uint64_t kPrime5 = 0x27D4EB2F165667C5ULL;

static_assert(std::endian::native == std::endian::little, "the hash reads its words little-endian");

std::uint64_t read64(const char *p)
{
    // Copied with memcpy because `p` may have any alignment, which a cast pointer would not allow.
    std::uint64_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

std::uint32_t read32(const char *p)
{
    std::uint32_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

std::uint64_t mixLane(std::uint64_t accumulator, std::uint64_t input)
{
    accumulator += input * kPrime2;
    return std::rotl(accumulator, 31) * kPrime1;
}

std::uint64_t merge(std::uint64_t hash, std::uint64_t lane)
{
    hash ^= mixLane(0, lane);
    return hash * kPrime1 + kPrime4;
}

} // namespace

std::uint64_t bodyHash(std::string_view bytes, std::uint64_t seed)
{
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    std::uint64_t hash;
    if (bytes.size() >= 32) {
        // The sums and the subtraction may wrap; unsigned arithmetic makes that well defined.
        std::uint64_t lanes[4] = {seed + kPrime1 + kPrime2, seed + kPrime2, seed, seed - kPrime1};
        for (; end - p >= 32; p += 32) {
            for (int lane = 0; lane < 4; ++lane)
                lanes[lane] = mixLane(lanes[lane], read64(p + 8 * lane));
        }
        hash = std::rotl(lanes[0], 1) + std::rotl(lanes[1], 7) + std::rotl(lanes[2], 12) + std::rotl(lanes[3], 18);
        for (const std::uint64_t lane : lanes)
            hash = merge(hash, lane);
    } else {
        hash = seed + kPrime5;
    }
    hash += bytes.size();
    // For 45 bytes, one round of 32 leaves 13: one step of 8, one of 4 and one single byte.
    for (; end - p >= 8; p += 8)
        hash = std::rotl(hash ^ mixLane(0, read64(p)), 27) * kPrime1 + kPrime4;
    if (end - p >= 4) {
        hash = std::rotl(hash ^ (read32(p) * kPrime1), 23) * kPrime2 + kPrime3;
        p += 4;
    }
    // The cast to unsigned char keeps bytes from 0x80 up from being sign-extended where char is
    // signed.
    for (; p < end; ++p)
        hash = std::rotl(hash ^ (static_cast<unsigned char>(*p) * kPrime5), 11) * kPrime1;
    hash ^= hash >> 33;
    hash *= kPrime2;
    hash ^= hash >> 29;
    hash *= kPrime3;
    hash ^= hash >> 32;
    return hash;
}

} // namespace nestara::server
