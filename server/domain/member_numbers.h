#pragma once

// Club membership numbers: stable for a family, the same on every instance, and telling nothing of
// how many accounts exist or in which order they were made.

#include "server/domain/models.h"

#include <cstdint>
#include <string>

namespace nestara::server {

class MemberNumbers {
public:
    // `key`: a secret every instance on the database shares.
    explicit MemberNumbers(std::string key) : _key(std::move(key)) {}

    // Ten digits for every account id below 2^30; distinct ids never share a number.
    std::int64_t of(Id userId) const;

private:
    std::uint32_t round(int index, std::uint32_t half) const;

    std::string _key;
};

} // namespace nestara::server
