/*
 * Registers the handlers for the market, stories, club, journey and articles, each open to
 * signed-in users. A handler reads its query or body through the field readers, calls the store
 * and turns the result into JSON, while an ApiError thrown on the way takes the place of the
 * reply. Bodies are turned into a whole listing or story draft before a store write starts, so a
 * refused field leaves nothing half saved. The handlers keep references to the store and the
 * member numbers, so both must outlive the router's use of them.
 */
#include "server/api/handlers/routes.h"

#include "server/api/api_error.h"
#include "server/api/handlers/profile_values.h"
#include "server/domain/center_search.h"
#include "server/domain/list_bounds.h"
#include "server/domain/text_checks.h"

#include <algorithm>

namespace nestara::server {

namespace {

// These four lists are what a posted listing or story may contain. The list endpoints below take
// category, mode and topic as free text and don't consult them.
const std::vector<std::string_view> kMarketCategories = {"stroller", "bed", "clothes", "toys", "education", "other"};
const std::vector<std::string_view> kConditions = {"new", "good", "fair"};
const std::vector<std::string_view> kModes = {"sell", "lend", "gift"};
const std::vector<std::string_view> kStoryTopics = {"economy", "work_balance", "worries", "housing", "education"};
// Applied per category, not to the whole list: a stage with three service categories asks for at
// most six centres.
constexpr std::size_t kStageCentersPerCategory = 2;
const char *const kAnonymousAlias = "یک خانواده";

// Takes the store as well as the body because a city id can only be checked by looking it up.
// Throws instead of returning a partly filled item.
MarketItem readListing(const JsonBody &body, Store &store)
{
    MarketItem item;
    item.cityId = body.integer({"city_id", "شهر"}, 1, std::numeric_limits<std::int64_t>::max());
    // The range above admits every positive id, so a well-formed id of no known city is caught
    // here with 422.
    if (!store.city(item.cityId))
        throw ApiError(422, messages::kUnknownCity);
    item.title = body.filledText({"title", "عنوان"}, 120);
    item.description = trimmed(body.text({"description", "توضیحات"}, 2000, Lines::Many));
    item.category = body.choice({"category", "دسته"}, kMarketCategories);
    item.condition = body.choice({"condition", "وضعیت کالا"}, kConditions);
    item.mode = body.choice({"mode", "نوع آگهی"}, kModes);
    // Zero is in range, so a gift can be listed at price 0.
    item.price = body.integer({"price", "قیمت"}, 0, values::kMaxAmount);
    item.contact = body.filledText({"contact", "راه ارتباطی"}, 120);
    return item;
}

StoryDraft readStory(const JsonBody &body)
{
    StoryDraft draft;
    // An alias that shows nothing (spaces, a lone ZWNJ) is no alias: the story is signed anonymously.
    draft.authorAlias = trimInvisible(body.text({"author_alias", "نام نمایشی"}, 60));
    if (!hasVisibleCharacter(draft.authorAlias))
        draft.authorAlias = kAnonymousAlias;
    draft.topic = body.choice({"topic", "موضوع"}, kStoryTopics);
    draft.title = body.filledText({"title", "عنوان"}, 120);
    draft.body = body.filledText({"body", "متن تجربه"}, 5000, Lines::Many);
    return draft;
}

// Three or more children give "gold", one or two "family", none "basic". The larger threshold must
// be tested first, or 3 would already match the family case.
std::string membershipLevel(std::int64_t children)
{
    if (children >= 3)
        return "gold";
    return children >= 1 ? "family" : "basic";
}

// Gathers everything shown for one stage. The profile only affects the services; the articles and
// benefits are the same whoever asks.
Json stageDetail(const JourneyStage &stage, Store &store, const std::optional<FamilyProfile> &profile)
{
    // No section is given, so the stage alone decides which articles stay.
    std::vector<Article> articles = store.articles(std::nullopt);
    std::erase_if(articles, [&](const Article &a) { return a.stage != stage.key; });

    std::vector<ServiceCenter> services;
    // Without a city for the family there is nothing to measure nearness from, and the reply
    // carries an empty services list.
    if (const auto city = familyCity(store, profile))
        services = nearestByCategory(store, *city, stage.serviceCategories, kStageCentersPerCategory);

    std::vector<Benefit> benefits;
    // Fetched once before the loop, so that the keys are looked up in memory rather than with a
    // store call each.
    const std::vector<Benefit> all = store.benefits();
    // Benefits come out in the order of the stage's keys, not the store's. A key with no benefit
    // is skipped: keys b, x, a with no benefit x give b, a.
    for (const std::string &key : stage.benefitKeys) {
        const auto it = std::find_if(all.begin(), all.end(), [&](const Benefit &b) { return b.key == key; });
        if (it != all.end())
            benefits.push_back(*it);
    }

    return {{"key", stage.key},
            {"order", stage.order},
            {"title", stage.title},
            {"description", stage.description},
            {"checklist", stage.checklist},
            {"articles", arrayOf(articles)},
            {"services", arrayOf(services)},
            {"benefits", arrayOf(benefits)}};
}

void addMarketRoutes(Router &router, Store &store)
{
    router.add(Method::Get, "/market", Access::SignedIn, [&store](const Call &call) {
        const QueryParams query = call.query();
        MarketQuery filter;
        // The filters are optional.
        filter.cityId = query.integer({"city_id", "شهر"}, 1, std::numeric_limits<std::int64_t>::max());
        filter.category = query.text({"category", "دسته"}, 40);
        filter.mode = query.text({"mode", "نوع آگهی"}, 40);
        return Reply{200, arrayOf(store.marketItems(filter))};
    });

    router.add(Method::Post, "/market", Access::SignedIn, [&store](const Call &call) {
        // The listing is read in full before addMarketItem runs. The owner is the signed-in user;
        // an owner named in the body would have no effect.
        return Reply{201, toJson(store.addMarketItem(call.user().id, readListing(call.body(), store)))};
    });
}

void addStoryRoutes(Router &router, Store &store)
{
    router.add(Method::Get, "/stories", Access::SignedIn, [&store](const Call &call) {
        // Only approved stories are asked for, so one just posted below does not show here while
        // it is pending.
        return Reply{200, arrayOf(store.approvedStories(call.query().text({"topic", "موضوع"}, 40)))};
    });

    router.add(Method::Post, "/stories", Access::SignedIn, [&store](const Call &call) {
        const Id id = store.submitStory(call.user().id, readStory(call.body()));
        return Reply{201, Json{{"id", id}, {"status", "pending"},
                               {"detail", "ممنون! تجربه شما پس از بررسی منتشر می‌شود."}}};
    });

    // At most 18 digits keeps the id within a signed 64-bit integer, whose largest value has 19.
    router.add(Method::Post, "/stories/([0-9]{1,18})/like", Access::SignedIn, [&store](const Call &call) {
        const Id storyId = call.pathId(1);
        // An empty result means no such story. The test is for presence, so a count of 0 would
        // still be answered 200.
        const auto likes = store.likeStory(storyId, call.user().id);
        if (!likes)
            throw ApiError(404, "این تجربه پیدا نشد.");
        return Reply{200, Json{{"id", storyId}, {"likes", *likes}}};
    });
}

void addClubRoutes(Router &router, Store &store, const MemberNumbers &members)
{
    router.add(Method::Get, "/club/offers", Access::SignedIn, [&store](const Call &call) {
        const auto cityId = call.query().integer({"city_id", "شهر"}, 1, std::numeric_limits<std::int64_t>::max());
        // The offers depend on the query alone, never on the caller, which is what lets this route
        // be marked SameForEveryone. Reading call.user() here would break that.
        return Reply{200, arrayOf(bounds::firstOf(store.clubOffers(cityId), bounds::kCatalogue))};
    }, Sharing::SameForEveryone);

    router.add(Method::Get, "/club/card", Access::SignedIn, [&store, &members](const Call &call) {
        const User &user = call.user();
        const auto profile = store.family(user.id);
        // A family without a profile counts as having no children and gets the "basic" level.
        const std::int64_t children = profile ? profile->childrenCount : 0;
        return Reply{200, Json{{"name", user.name ? Json(*user.name) : Json(nullptr)},
                               {"children_count", children},
                               {"level", membershipLevel(children)},
                               {"member_id", members.of(user.id)},
                               {"verify_code", user.verifyCode}}};
    });
}

void addLearningRoutes(Router &router, Store &store)
{
    router.add(Method::Get, "/journey", Access::SignedIn, [&store](const Call &call) {
        Json stages = Json::array();
        for (const JourneyStage &stage : bounds::firstOf(store.journeyStages(), bounds::kCatalogue))
            stages.push_back({{"key", stage.key}, {"order", stage.order}, {"title", stage.title},
                              {"description", stage.description}});
        const auto profile = store.family(call.user().id);
        // "current" is the caller's own stage, or null without a profile, so this reply differs
        // between users and is not marked as shared.
        return Reply{200, Json{{"stages", stages}, {"current", profile ? Json(profile->stage) : Json(nullptr)}}};
    });

    router.add(Method::Get, "/journey/([a-z_]{1,40})", Access::SignedIn, [&store](const Call &call) {
        const std::string key = call.pathParam(1);
        // Searches the full list, without the bound used by /journey, so a stage cut from that
        // list can still be opened by its key.
        for (const JourneyStage &stage : store.journeyStages()) {
            if (stage.key == key)
                return Reply{200, stageDetail(stage, store, store.family(call.user().id))};
        }
        throw ApiError(404, "این مرحله از مسیر خانواده پیدا نشد.");
    });

    router.add(Method::Get, "/articles", Access::SignedIn, [&store](const Call &call) {
        return Reply{200, arrayOf(store.articles(call.query().text({"section", "بخش"}, 40)))};
    }, Sharing::SameForEveryone);
}

} // namespace

void addCommunityRoutes(Router &router, Store &store, const MemberNumbers &members)
{
    addMarketRoutes(router, store);
    addStoryRoutes(router, store);
    addClubRoutes(router, store, members);
    addLearningRoutes(router, store);
}

} // namespace nestara::server
