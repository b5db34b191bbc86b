/*
 * Serves the directory as HSDS JSON to callers without sign-in. A service search turns its
 * parameters into a DirectoryQuery, lets the store pick one page of entries, groups those by
 * service and wraps them in page counts. A single service takes the same path from entries to
 * JSON, without the paging. No reply depends on who calls, so the routes are all marked as shared.
 */
#include "server/api/handlers/routes.h"

#include "server/api/api_error.h"
#include "server/directory/centre_records.h"
#include "server/directory/hsds_json.h"
#include "server/directory/nestara_taxonomy.h"
#include "server/directory/package_check.h"

namespace nestara::server {

namespace {

constexpr std::int64_t kMostPerPage = 100;

// The category whose term the id names; none for any other term, which no centre has.
std::optional<std::string> categoryOfTerm(const std::string &termId)
{
    // Term ids are computed from the categories, so the way back is to compute each category's id
    // and compare.
    for (const std::string_view category : directory::kCategories) {
        if (directory::nestaraTermId(directory::categoryTermCode(category)) == termId)
            return std::string(category);
    }
    return std::nullopt;
}

// Describes one page. The size counts the services in the contents, while the totals come from the
// store.
Json pageJson(const DirectoryPage &page, const DirectoryQuery &query, Json contents)
{
    // Rounds up: 101 services at 50 per page give 150 / 50 = 3 pages, and 100 give 149 / 50 = 2.
    // With none it is 0, and page 1 still counts as the last.
    const std::size_t pages = (page.totalServices + query.perPage - 1) / query.perPage;
    // Must be taken before the contents are moved into the reply below.
    const std::size_t size = contents.size();
    return {{"total_items", page.totalServices},
            {"total_pages", pages},
            {"page_number", query.page},
            {"size", size},
            {"first_page", query.page == 1},
            {"last_page", query.page >= pages},
            {"empty", size == 0},
            {"contents", std::move(contents)}};
}

} // namespace

void addHsdsRoutes(Router &router, Store &store)
{
    router.addUnprefixed(Method::Get, "/hsds/?", Access::Public, [](const Call &) {
        return Reply{200, Json{{"version", "3.0.0"},
                               {"profile", "https://docs.openreferral.org/en/latest/hsds/"},
                               // The service's own copy, resolved against the address the caller used.
                               {"openapi_url", "/hsds/openapi.json"}}};
    }, Sharing::SameForEveryone);

    router.addUnprefixed(Method::Get, "/hsds/openapi\\.json", Access::Public, [](const Call &) {
        // Parsed on the first request only; later ones copy the parsed value.
        static const Json profile = Json::parse(directory::hsdsApiProfileText());
        return Reply{200, profile};
    }, Sharing::SameForEveryone);

    router.addUnprefixed(Method::Get, "/hsds/services", Access::Public, [&store](const Call &call) {
        const QueryParams params = call.query();
        DirectoryQuery query;
        query.page = static_cast<std::size_t>(params.integer({"page", "صفحه"}, 1, 1'000'000).value_or(1));
        query.perPage = static_cast<std::size_t>(params.integer({"per_page", "اندازه صفحه"}, 1, kMostPerPage).value_or(50));
        query.search = params.text({"search", "جست‌وجو"}, 100);
        if (const auto after = params.text({"modified_after", "تغییر پس از"}, 40)) {
            query.modifiedAfter = directory::unixTime(*after);
            if (!query.modifiedAfter)
                throw ApiError(422, "«تغییر پس از» باید تاریخ و زمان باشد، مانند 2024-01-31T12:00:00Z.");
            // A time of 1000 becomes 999, so that a search for later changes still finds one made
            // at exactly 1000.
            --*query.modifiedAfter; // "on or after"
        }
        if (const auto term = params.text({"taxonomy_term_id", "شناسه اصطلاح"}, 40)) {
            query.category = categoryOfTerm(*term);
            // An unknown term matches nothing, so it gets an empty page. Going on with no category
            // would drop the filter and list services of every category.
            if (!query.category)
                return Reply{200, pageJson(DirectoryPage{}, query, Json::array())};
        }
        const std::vector<City> cities = store.cities();
        DirectoryPage page = store.directoryServices(query);
        Json contents = Json::array();
        // Only the entries are moved away; the total that pageJson reads afterwards stays in
        // place.
        for (const auto &service : directory::byService(std::move(page.entries)))
            contents.push_back(directory::serviceJson(service, cities));
        return Reply{200, pageJson(page, query, std::move(contents))};
    }, Sharing::SameForEveryone);

    router.addUnprefixed(Method::Get, "/hsds/services/([0-9a-fA-F-]{36})", Access::Public, [&store](const Call &call) {
        const std::string id = call.pathParam(1);
        // The path pattern checks only length and characters, so 36 hyphens would pass it. An id
        // that is no UUID skips the store and ends in the same 404 as an unknown one.
        const std::vector<DirectoryEntry> centres = directory::isUuid(id) ? store.directoryService(id)
                                                                           : std::vector<DirectoryEntry>();
        if (centres.empty())
            throw ApiError(404, "خدمتی با این شناسه نیست.");
        return Reply{200, directory::serviceJson(centres, store.cities())};
    }, Sharing::SameForEveryone);
}

} // namespace nestara::server
