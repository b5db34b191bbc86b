#pragma once

#include "server/domain/models.h"
#include "server/storage/store.h"

#include <optional>

namespace nestara::server {

// Great-circle distance in kilometres.
double distanceKm(double lat1, double lng1, double lat2, double lng2);

// Centres matching the query; with an origin city each carries its distance from the city centre
// and the list is nearest first.
std::vector<ServiceCenter> findCenters(Store &store, const CenterQuery &query, const std::optional<City> &origin);

// The nearest `perCategory` centres of each category in the city, nearest first.
std::vector<ServiceCenter> nearestByCategory(Store &store, const City &city, const std::vector<std::string> &categories,
                                             std::size_t perCategory);

// The family's city, or the first city of the catalogue when the family has none.
std::optional<City> familyCity(Store &store, const std::optional<FamilyProfile> &profile);

} // namespace nestara::server
