#pragma once

// Services as the HSDS 3.0 API returns them: a service with its organisation and its services at
// locations, each with its location, address, phone and Nestara's attributes.

#include "server/domain/models.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace nestara::server::directory {

// `centres` all have the same service key, in the order to list them.
nlohmann::ordered_json serviceJson(const std::vector<DirectoryEntry> &centres, const std::vector<City> &cities);

// Consecutive entries of one service, grouped.
std::vector<std::vector<DirectoryEntry>> byService(std::vector<DirectoryEntry> entries);

} // namespace nestara::server::directory
