#pragma once

// The most items one list reply carries, so that no reply grows with what other families add.
// Far above what the seed data and the application's screens show.

#include <cstddef>
#include <vector>

namespace nestara::server::bounds {

// Lists families add to, newest first.
inline constexpr std::size_t kMarketItems = 200;
inline constexpr std::size_t kStories = 200;
// Lists only an operator adds to (centres, benefits, articles, offers, cities, barriers, stages).
inline constexpr std::size_t kCatalogue = 500;

// The first `limit` of `items`.
template <typename T>
std::vector<T> firstOf(std::vector<T> items, std::size_t limit)
{
    if (items.size() > limit)
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(limit), items.end());
    return items;
}

} // namespace nestara::server::bounds
