/*
 * Finds service centres through the store and, given an origin city, measures and orders them by
 * distance. The nearest-per-category selection relies on that order and simply keeps the first
 * centres it meets in each category. A separate lookup picks the city to use for a family.
 */
#include "server/domain/center_search.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace nestara::server {

double distanceKm(double lat1, double lng1, double lat2, double lng2)
{
    constexpr double kEarthRadiusKm = 6371.0;
    const auto radians = [](double degrees) { return degrees * std::numbers::pi / 180.0; };
    const double dLat = radians(lat2 - lat1);
    const double dLng = radians(lng2 - lng1);
    // Haversine formula; one degree of latitude comes to about 111.19 km.
    const double a = std::pow(std::sin(dLat / 2), 2)
        + std::cos(radians(lat1)) * std::cos(radians(lat2)) * std::pow(std::sin(dLng / 2), 2);
    // Rounding can push the root slightly above 1, where asin would give NaN.
    return 2 * kEarthRadiusKm * std::asin(std::min(1.0, std::sqrt(a)));
}

std::vector<ServiceCenter> findCenters(Store &store, const CenterQuery &query, const std::optional<City> &origin)
{
    std::vector<ServiceCenter> centers = store.centers(query);
    if (!origin)
        return centers;
    for (ServiceCenter &center : centers) {
        const double km = distanceKm(origin->lat, origin->lng, center.lat, center.lng);
        // Kept to two decimals, and the sort below compares these rounded values; ties stay in
        // store order.
        center.distanceKm = std::round(km * 100.0) / 100.0;
    }
    std::stable_sort(centers.begin(), centers.end(),
                     [](const ServiceCenter &a, const ServiceCenter &b) { return *a.distanceKm < *b.distanceKm; });
    return centers;
}

std::vector<ServiceCenter> nearestByCategory(Store &store, const City &city, const std::vector<std::string> &categories,
                                             std::size_t perCategory)
{
    std::vector<ServiceCenter> result;
    std::map<std::string, std::size_t> taken;
    for (ServiceCenter &center : findCenters(store, CenterQuery{city.id, categories, std::nullopt}, city)) {
        // Counts start at 0 and the old value is compared, so a limit of 2 admits two centres and
        // rejects the third. Categories stay interleaved by distance.
        if (taken[center.category]++ < perCategory)
            result.push_back(std::move(center));
    }
    return result;
}

std::optional<City> familyCity(Store &store, const std::optional<FamilyProfile> &profile)
{
    if (profile && profile->cityId) {
        // A city id the store does not find falls through to the first city.
        if (auto city = store.city(*profile->cityId))
            return city;
    }
    const std::vector<City> all = store.cities();
    if (all.empty())
        return std::nullopt;
    return all.front();
}

} // namespace nestara::server
