/*
 * Lets a family report stories and listings, see its own with their moderation state, and delete
 * its own listing. Both report routes come from one function, given the path, the item kind and
 * the 404 text. The store calls receive the signed-in user's id, and a refusal from the store
 * becomes a 404.
 */
#include "server/api/handlers/routes.h"

#include "server/api/api_error.h"

namespace nestara::server {

namespace {

const char *const kStoryNotFound = "این تجربه پیدا نشد.";
const char *const kListingNotFound = "این آگهی پیدا نشد.";
constexpr std::size_t kMaxCommentCharacters = 500;

ReportDraft readReport(const JsonBody &body)
{
    // Built once from the shared category array, because choice takes a vector.
    static const std::vector<std::string_view> categories(std::begin(kReportCategories), std::end(kReportCategories));
    ReportDraft draft;
    draft.category = body.choice({"category", "نوع گزارش"}, categories);
    // The comment may be left out, or sent null or empty.
    if (const auto comment = body.optionalText({"comment", "توضیح"}, kMaxCommentCharacters, Lines::Many))
        draft.comment = trimmed(*comment);
    return draft;
}

// Works for own stories and own listings alike: the type needs a state and an optional reason. The
// reason is written as null when there is none, so the key is present either way.
template <typename Own>
Json withState(Json item, const Own &own)
{
    item["state"] = own.state;
    item["reason"] = own.reason ? Json(*own.reason) : Json(nullptr);
    return item;
}

// POST <path>/<id>/report: the family's report on an item it can see. A second one is answered
// like the first.
void addReportRoute(Router &router, Store &store, const std::string &path, ItemKind kind, const char *notFound)
{
    // The kind and the text pointer are copied into the handler, which outlives this call; the
    // text must therefore have static lifetime, as the constants above do. The path is used only
    // while registering.
    router.add(Method::Post, path + "/([0-9]{1,18})/report", Access::SignedIn, [&store, kind, notFound](const Call &call) {
        const Id itemId = call.pathId(1);
        const ReportDraft draft = readReport(call.body());
        // The body is read first, so a malformed report is refused before the item is looked for.
        if (!store.reportItem(kind, itemId, call.user().id, draft))
            throw ApiError(404, notFound);
        return Reply{201, Json{{"id", itemId}, {"reported", true}}};
    });
}

} // namespace

void addModerationRoutes(Router &router, Store &store)
{
    addReportRoute(router, store, "/stories", ItemKind::Story, kStoryNotFound);
    addReportRoute(router, store, "/market", ItemKind::Listing, kListingNotFound);

    router.add(Method::Get, "/me/stories", Access::SignedIn, [&store](const Call &call) {
        Json stories = Json::array();
        for (const OwnStory &own : store.ownStories(call.user().id))
            stories.push_back(withState(toJson(own.story), own));
        return Reply{200, stories};
    });

    router.add(Method::Get, "/me/listings", Access::SignedIn, [&store](const Call &call) {
        Json listings = Json::array();
        for (const OwnListing &own : store.ownListings(call.user().id))
            listings.push_back(withState(toJson(own.item), own));
        return Reply{200, listings};
    });

    // Another family's listing is answered like a missing one: its existence is not the caller's business.
    router.add(Method::Delete, "/market/([0-9]{1,18})", Access::SignedIn, [&store](const Call &call) {
        // The caller's id goes along with the listing id, so ownership is decided in the same
        // store call as the removal.
        if (!store.removeListing(call.pathId(1), call.user().id))
            throw ApiError(404, kListingNotFound);
        return Reply{204, Json()};
    });
}

} // namespace nestara::server
