/*
 * Answers searches for service centres and benefits by turning query parameters into a domain
 * filter and cutting the result to the catalogue bound. The centre search is the same for every
 * caller; the benefit selection is not, since it takes the caller's family profile.
 */
#include "server/api/handlers/routes.h"

#include "server/domain/center_search.h"
#include "server/domain/eligibility.h"
#include "server/domain/list_bounds.h"

namespace nestara::server {

void addDirectoryRoutes(Router &router, Store &store)
{
    router.add(Method::Get, "/services", Access::SignedIn, [&store](const Call &call) {
        const QueryParams query = call.query();
        CenterQuery filter;
        filter.cityId = query.integer({"city_id", "شهر"}, 1, std::numeric_limits<std::int64_t>::max());
        if (const auto category = query.text({"category", "دسته"}, 40))
            filter.categories.push_back(*category);
        // The range 1 to 5 makes the narrowing to int lossless.
        if (const auto level = query.integer({"max_price_level", "سطح هزینه"}, 1, 5))
            filter.maxPriceLevel = static_cast<int>(*level);
        // The chosen city doubles as the search origin; without one, or with an unknown id, there
        // is no origin.
        const auto origin = filter.cityId ? store.city(*filter.cityId) : std::nullopt;
        return Reply{200, arrayOf(bounds::firstOf(findCenters(store, filter, origin), bounds::kCatalogue))};
    }, Sharing::SameForEveryone);

    router.add(Method::Get, "/benefits", Access::SignedIn, [&store](const Call &call) {
        const QueryParams query = call.query();
        const auto barrier = query.text({"barrier", "مانع"}, 40);
        const bool eligibleOnly = query.boolean({"eligible_only", "فقط حمایت‌های قابل دریافت"}).value_or(false);
        return Reply{200, arrayOf(bounds::firstOf(
            selectBenefits(store.benefits(), barrier, eligibleOnly, store.family(call.user().id)), bounds::kCatalogue))};
    });
}

} // namespace nestara::server
