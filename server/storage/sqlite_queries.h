#pragma once

// Statements for the filtered lists, written for the filters a request has: an absent filter is
// left out of the text rather than written as "?n IS NULL OR ...", which SQLite cannot answer from
// an index. Values stay bound parameters; only fixed text depends on which filters are present.

#include "server/storage/store.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace nestara::server {

struct FilteredQuery {
    std::string sql;
    std::vector<std::variant<std::int64_t, std::string>> values; // for ?1, ?2, ... in order
};

FilteredQuery centersQuery(const CenterQuery &query);
FilteredQuery marketQuery(const MarketQuery &query);
FilteredQuery storiesQuery(const std::optional<std::string> &topic);
FilteredQuery articlesQuery(const std::optional<std::string> &section);

} // namespace nestara::server
