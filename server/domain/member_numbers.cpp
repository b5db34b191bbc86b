/*
 * Turns an account id into a membership number by scrambling its low 30 bits with keyed rounds and
 * adding a fixed offset. The key, the number of rounds and the bit split together determine the
 * result, so changing one of them would alter numbers already given out.
 */
#include "server/domain/member_numbers.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>
#include <stdexcept>

namespace nestara::server {

namespace {

constexpr int kHalfBits = 15;
constexpr std::uint32_t kHalfMask = (1U << kHalfBits) - 1;
constexpr int kRounds = 4;
// The largest 30-bit value, 1,073,741,823, gives 2,073,741,823, still ten digits.
constexpr std::int64_t kFirstNumber = 1'000'000'000;

} // namespace

std::uint32_t MemberNumbers::round(int index, std::uint32_t half) const
{
    // Including the index makes each round a different function of the same half.
    const std::array<unsigned char, 3> message = {static_cast<unsigned char>(index),
                                                  static_cast<unsigned char>(half >> 8),
                                                  static_cast<unsigned char>(half)};
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), _key.data(), static_cast<int>(_key.size()), message.data(), message.size(), digest.data(),
              &length))
        throw std::runtime_error("HMAC-SHA256 failed");
    // Masked to 15 bits so the result fits one half.
    return ((static_cast<std::uint32_t>(digest[0]) << 8) | digest[1]) & kHalfMask;
}

std::int64_t MemberNumbers::of(Id userId) const
{
    // A keyed Feistel network over the low 30 bits is a permutation of them: every id keeps a
    // number of its own, and neighbouring ids get unrelated ones.
    const auto low = static_cast<std::uint32_t>(userId) & ((1U << (2 * kHalfBits)) - 1);
    std::uint32_t left = low >> kHalfBits;
    std::uint32_t right = low & kHalfMask;
    for (int index = 0; index < kRounds; ++index) {
        const std::uint32_t next = left ^ round(index, right);
        left = right;
        right = next;
    }
    // Higher bits pass through unscrambled, so ids from 2^30 up land in separate blocks and cannot
    // collide with lower ones.
    const std::int64_t high = userId >> (2 * kHalfBits);
    return kFirstNumber + ((high << (2 * kHalfBits)) | (static_cast<std::int64_t>(left) << kHalfBits) | right);
}

} // namespace nestara::server
