#pragma once

// Small helpers the store's statements share.

#include "server/storage/sql.h"

#include <optional>

namespace nestara::server {

template <typename... Args>
SqlParams paramsOf(const Args &...args)
{
    SqlParams params;
    (params.add(args), ...);
    return params;
}

// The first row read by `read`, none when there is no row.
template <typename Read>
auto firstOf(const SqlResult &result, Read read) -> std::optional<decltype(read(*result.first()))>
{
    if (const auto row = result.first())
        return read(*row);
    return std::nullopt;
}

} // namespace nestara::server
