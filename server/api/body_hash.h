#pragma once

// A fast 64-bit hash of a reply's bytes (XXH64), for change detection such as entity tags: every
// instance computes the same value for the same bytes, so tags hold across a load balancer.

#include <cstdint>
#include <string_view>

namespace nestara::server {

std::uint64_t bodyHash(std::string_view bytes, std::uint64_t seed = 0);

} // namespace nestara::server
