// Every operation over HTTP, each reply checked against what the client's strict decoders accept,
// plus the behaviour the screens rely on: filters, ownership and sign-in.

#include "tests/server/contract_shapes.h"
#include "tests/server/server_harness.h"

#include <QtTest>

#include <algorithm>
#include <map>
#include <set>

// Runs a Qt Test class against a real server process that is started once for the whole run. A
// family session signed in and given a profile during set-up is shared by most tests, which send
// requests through it and compare status codes, JSON shapes and values. Tests that need an
// untouched user, or that change a name or profile, log in with a number of their own so the
// shared family stays as set up. Slots run in declaration order against the same server, so stored
// listings, stories and likes remain for later slots. The metatype declaration lets the data
// tables carry pointers to the expected shapes.
Q_DECLARE_METATYPE(const nestara::test::contract::Shape *)

namespace nestara::test {

using contract::Shape;

namespace {

// Puts each problem on its own line, so one failed check reports all the mismatches together; an
// empty list gives an empty string.
std::string describe(const std::vector<std::string> &problems)
{
    std::string text;
    for (const std::string &problem : problems)
        text += problem + "\n";
    return text;
}

// Evaluates its argument once, so a check is not computed again to build the message. QVERIFY2
// leaves the enclosing function on failure, so use this directly in a void test slot; inside a
// helper it would end only the helper. The do/while wrapper makes it a single statement that takes
// a semicolon.
#define EXPECT_FITS(problems)                                                                                          \
    do {                                                                                                               \
        const auto found_ = (problems);                                                                                \
        QVERIFY2(found_.empty(), describe(found_).c_str());                                                            \
    } while (false)

// Paths a plan step may open: the application's routes.
bool isApplicationLocation(const std::string &target)
{
    // Apart from the journey stages, a path must match one of these exactly, so a new application
    // route that plans may open has to be added here.
    static const std::set<std::string> kPaths = {"/home",    "/solver",  "/services", "/club",    "/family",
                                                 "/family/edit", "/calculator", "/benefits", "/journey", "/learn",
                                                 "/stories", "/market", "/map"};
    // Drops the query before the lookup: "/services?city_id=1" becomes "/services". Without a '?',
    // find gives npos and substr keeps the whole target.
    const std::string path = target.substr(0, target.find('?'));
    // The prefix test admits stage pages such as "/journey/birth". It does not check the stage
    // name, so "/journey/xyz" would count as a location too.
    return kPaths.count(path) || path.rfind("/journey/", 0) == 0;
}

} // namespace

class ServerContractTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before the other slots and runs none of them if it fails. The order
    // matters: the port is needed to build the session, the login to save the profile, and the
    // profile by later tests on eligibility.
    void initTestCase()
    {
        QVERIFY2(_server.start(), qPrintable(_server.lastError()));
        _family = std::make_unique<ApiSession>(_server.port());
        QVERIFY(!_family->login("09120000001").is_null());
        QCOMPARE(_family->put("/me/family", sampleProfile(1)).status, 200);
    }

    // The phone number must not be used by any other slot, or the first login would no longer
    // report a new user.
    void loginCreatesTheUserOnce()
    {
        ApiSession first(_server.port());
        const Json created = first.login("09351112233");
        EXPECT_FITS(contract::violations(created, contract::kLogin));
        QCOMPARE(created["is_new_user"].get<bool>(), true);
        QVERIFY(created["access_token"].get<std::string>().size() >= 32); // at least 128 bits

        ApiSession second(_server.port());
        const Json again = second.login("09351112233");
        QCOMPARE(again["is_new_user"].get<bool>(), false);
        // A second login issues a fresh token instead of handing back the earlier one; the
        // comparison after it uses both to show that the first was not revoked.
        QVERIFY(again["access_token"] != created["access_token"]);
        // Both sessions stay valid and belong to the same user.
        QCOMPARE(first.get("/me").body["id"], second.get("/me").body["id"]);
    }

    // Each row pairs a path with the shape its single-object reply must fit. The column types must
    // match those in the QFETCH lines of objectReplies.
    void objectReplies_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<const Shape *>("shape");
        QTest::newRow("me") << QStringLiteral("/me") << &contract::kUser;
        QTest::newRow("family") << QStringLiteral("/me/family") << &contract::kProfile;
        QTest::newRow("club card") << QStringLiteral("/club/card") << &contract::kClubCard;
        QTest::newRow("journey") << QStringLiteral("/journey") << &contract::kJourney;
        // The stage key serves as both row name and last path segment, so "birth" requests
        // /journey/birth.
        for (const char *stage : {"decision", "preparation", "pregnancy", "birth", "infant", "growth"})
            QTest::newRow(stage) << QStringLiteral("/journey/%1").arg(stage) << &contract::kJourneyStage;
    }

    // Runs once per row of objectReplies_data and depends on the shared family having a profile,
    // since /me/family must return an object here.
    void objectReplies()
    {
        QFETCH(QString, path);
        QFETCH(const Shape *, shape);
        const HttpReply reply = _family->get(path.toStdString());
        QCOMPARE(reply.status, 200);
        // Searches for the media type instead of comparing the whole header, so a suffix such as
        // "; charset=utf-8" is accepted.
        QVERIFY(reply.contentType.find("application/json") != std::string::npos);
        EXPECT_FITS(contract::violations(reply.body, *shape));
    }

    // Plain and filtered variants sit side by side because a filter must not change the shape of
    // the elements. Each query has to match at least one record, as listReplies rejects empty
    // lists.
    void listReplies_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<const Shape *>("shape");
        QTest::newRow("cities") << QStringLiteral("/cities") << &contract::kCity;
        QTest::newRow("barriers") << QStringLiteral("/solver/barriers") << &contract::kBarrierOption;
        QTest::newRow("services") << QStringLiteral("/services?city_id=1") << &contract::kCenter;
        QTest::newRow("services filtered") << QStringLiteral("/services?city_id=2&category=health&max_price_level=1") << &contract::kCenter;
        QTest::newRow("benefits") << QStringLiteral("/benefits?eligible_only=false") << &contract::kBenefit;
        QTest::newRow("benefits eligible") << QStringLiteral("/benefits?barrier=housing&eligible_only=true") << &contract::kBenefit;
        QTest::newRow("market") << QStringLiteral("/market") << &contract::kMarketItem;
        QTest::newRow("market filtered") << QStringLiteral("/market?city_id=1&mode=gift") << &contract::kMarketItem;
        QTest::newRow("stories") << QStringLiteral("/stories") << &contract::kStory;
        QTest::newRow("stories by topic") << QStringLiteral("/stories?topic=housing") << &contract::kStory;
        QTest::newRow("club offers") << QStringLiteral("/club/offers") << &contract::kOffer;
        QTest::newRow("club offers of a city") << QStringLiteral("/club/offers?city_id=1") << &contract::kOffer;
        for (const char *section : {"marriage", "fathers", "finance"})
            QTest::newRow(section) << QStringLiteral("/articles?section=%1").arg(section) << &contract::kArticle;
    }

    void listReplies()
    {
        QFETCH(QString, path);
        QFETCH(const Shape *, shape);
        const HttpReply reply = _family->get(path.toStdString());
        QCOMPARE(reply.status, 200);
        // An empty array has no elements to compare with the shape, so without this check a row
        // could pass having tested nothing.
        QVERIFY2(!reply.body.empty(), "the seed data leaves no list empty");
        EXPECT_FITS(contract::arrayViolations(reply.body, *shape));
    }

    // Uses its own user because it has to see the state before any profile exists, and because it
    // sets a stage that would alter the shared family.
    void savingTheProfileReturnsWhatWasStored()
    {
        ApiSession session(_server.port());
        session.login("09121230001");
        // These two reads must come before the PUT: they establish that a missing profile is a
        // null body, not an error, and that the journey then has no current stage.
        QVERIFY(session.get("/me/family").body.is_null());
        QVERIFY(session.get("/journey").body["current"].is_null());

        Json profile = sampleProfile(std::nullopt);
        profile["stage"] = "infant";
        const HttpReply saved = session.put("/me/family", profile);
        QCOMPARE(saved.status, 200);
        EXPECT_FITS(contract::violations(saved.body, contract::kProfile));
        QCOMPARE(saved.body, profile); // every key, in the client's order
        // A separate read shows the profile was really stored; the PUT reply alone could be an
        // echo of the request.
        QCOMPARE(session.get("/me/family").body, profile);
        // The journey takes its current stage from the saved profile: null before the PUT,
        // "infant" after it.
        QCOMPARE(session.get("/journey").body["current"], Json("infant"));
    }

    // Two updates in a row show that PATCH changes just the fields it is sent. The first sets name
    // and gender, the second replaces the name alone.
    void nameAndGenderUpdate()
    {
        ApiSession session(_server.port());
        session.login("09121230002");
        QVERIFY(session.get("/me").body["name"].is_null());
        QCOMPARE(session.patch("/me", Json{{"name", "سارا"}, {"gender", "female"}}).status, 200);
        QCOMPARE(session.patch("/me", Json{{"name", "سارا احمدی"}}).status, 200); // no gender: kept
        const Json me = session.get("/me").body;
        QCOMPARE(me["name"], Json("سارا احمدی"));
        QCOMPARE(me["gender"], Json("female"));
        // The club card must show the latest name, so a copy kept from an earlier update would
        // fail here.
        QCOMPARE(session.get("/club/card").body["name"], Json("سارا احمدی"));
    }

    // Combines both sources of barriers, the keys the user picked and words found in the message,
    // and then checks the actions and services built from them.
    void solvePlansFromConcernAndBarriers()
    {
        const HttpReply reply = _family->post(
            "/solver/solve", Json{{"message", "اجاره خانه گران شده و نگران آینده هستیم"}, {"barriers", {"health", "unknown"}}});
        QCOMPARE(reply.status, 200);
        EXPECT_FITS(contract::violations(reply.body, contract::kPlan));
        // Collected into a set so the comparison does not depend on the order in which the plan
        // lists its barriers.
        std::set<std::string> titles;
        for (const Json &barrier : reply.body["barriers"])
            titles.insert(barrier["title"].get<std::string>());
        // The chosen key, and three read from the text ("اجاره", "گران", "نگران"); the unknown key
        // is ignored.
        QCOMPARE(titles, (std::set<std::string>{"مسکن", "هزینه‌ها", "آینده خانواده", "سلامت و درمان"}));

        const Json &actions = reply.body["actions"];
        QVERIFY(actions.size() >= 3 && actions.size() <= 6);
        for (const Json &action : actions) {
            // Checked before the conversion below, because get<std::string>() throws on null or a
            // number and would hide which rule was broken.
            QVERIFY(action["target"].is_string());
            QVERIFY2(isApplicationLocation(action["target"].get<std::string>()), action.dump().c_str());
        }
        QVERIFY(!reply.body["services"].empty());
        // Starting from 0 rejects negative distances, and each centre must be at least as far as
        // the one before: 1.2, 1.2, 3.4 passes, while 2.0 followed by 1.5 fails.
        double previous = 0;
        for (const Json &center : reply.body["services"]) {
            QVERIFY(center["distance_km"].is_number());
            QVERIFY(center["distance_km"].get<double>() >= previous);
            previous = center["distance_km"].get<double>();
        }
    }

    // With no text and no chosen barrier there is nothing to match, yet the reply must still be a
    // full plan with at least three actions.
    void solveAcceptsAnEmptyConcern()
    {
        const HttpReply reply = _family->post("/solver/solve", Json{{"message", ""}, {"barriers", Json::array()}});
        QCOMPARE(reply.status, 200);
        EXPECT_FITS(contract::violations(reply.body, contract::kPlan));
        QVERIFY(reply.body["actions"].size() >= 3);
    }

    // The plan belongs to the shared family. The stranger tries first, so the later reply to the
    // owner also shows whether the refused request left anything behind.
    void feedbackOnlyForTheOwner()
    {
        const Json plan = _family->post("/solver/solve", Json{{"message", "هزینه پوشک"}, {"barriers", {"cost"}}}).body;
        const std::string path = "/solver/requests/" + std::to_string(plan["request_id"].get<long long>());

        ApiSession stranger(_server.port());
        stranger.login("09121230003");
        const HttpReply refused = stranger.patch(path, Json{{"status", "found_service"}});
        // Another user's request gives 404, the same status as the made-up id at the end of this
        // test, so the status does not reveal that the request exists.
        QCOMPARE(refused.status, 404);
        QVERIFY(isPersianText(refused.body["detail"].get<std::string>()));

        const HttpReply accepted = _family->patch(path, Json{{"status", "found_service"}});
        QCOMPARE(accepted.status, 200);
        // Exactly one entry: the stranger sent the same status, and this checks the list after the
        // refusal. The next update appends to it, keeping the order in which statuses arrived.
        QCOMPARE(accepted.body["statuses"], Json({"found_service"}));
        QCOMPARE(_family->patch(path, Json{{"status", "received_service"}}).body["statuses"],
                 Json({"found_service", "received_service"}));
        // A status outside the accepted values is a validation error on an existing request, hence
        // 422, while an unknown request id gives 404.
        QCOMPARE(_family->patch(path, Json{{"status", "done"}}).status, 422);
        QCOMPARE(_family->patch("/solver/requests/999999", Json{{"status", "found_service"}}).status, 404);
    }

    // Checks how the figures relate instead of fixed amounts, so prices and support values can
    // change without touching the test.
    void calculatorFollowsItsModel()
    {
        const Json request = {{"city_id", 1},          {"monthly_income", 40000000}, {"monthly_housing_cost", 15000000},
                              {"housing_status", "rent"}, {"current_children", 0},     {"planned_children", 1},
                              {"mother_employment", "none"}};
        const HttpReply reply = _family->post("/calculator", request);
        QCOMPARE(reply.status, 200);
        EXPECT_FITS(contract::violations(reply.body, contract::kCalculation));
        const Json &r = reply.body;
        long long linesTotal = 0;
        for (const Json &line : r["lines"])
            linesTotal += line["monthly"].get<long long>();
        // The gross cost must equal the sum of the lines shown to the user. With lines of
        // 5,000,000 and 4,000,000 it has to be 9,000,000, and support of 2,000,000 then leaves a
        // net of 7,000,000.
        QCOMPARE(r["gross_monthly_cost"].get<long long>(), linesTotal);
        QCOMPARE(r["net_monthly_cost"].get<long long>(),
                 r["gross_monthly_cost"].get<long long>() - r["support_monthly_value"].get<long long>());
        // Together with the subtraction above, this keeps the net cost from going below zero.
        QVERIFY(r["support_monthly_value"].get<long long>() <= r["gross_monthly_cost"].get<long long>());
        // A share sent as 37.0 parses as a floating-point number and fails; it must be written
        // without a fraction.
        QVERIFY(r["share_of_income_percent"].is_number_integer());

        // Zero income leaves a percentage of income without a defined value, and a null city
        // leaves no city to price by. Both must still give a 200 reply of the usual shape.
        Json withoutIncome = request;
        withoutIncome["monthly_income"] = 0;
        withoutIncome["city_id"] = nullptr;
        const HttpReply noIncome = _family->post("/calculator", withoutIncome);
        QCOMPARE(noIncome.status, 200);
        EXPECT_FITS(contract::violations(noIncome.body, contract::kCalculation));
    }

    void servicesFilterAndMeasureFromTheCityCentre()
    {
        const Json all = _family->get("/services?city_id=1").body;
        const Json filtered = _family->get("/services?city_id=1&category=kindergarten&max_price_level=2").body;
        // Both halves are needed: a filter that matches nothing fails the first, and one that is
        // ignored fails the second.
        QVERIFY(!filtered.empty() && filtered.size() < all.size());
        double previous = 0;
        for (const Json &center : filtered) {
            QCOMPARE(center["category"], Json("kindergarten"));
            QVERIFY(center["price_level"].get<int>() <= 2);
            QVERIFY(center["distance_km"].get<double>() >= previous);
            QVERIFY(center["distance_km"].get<double>() < 10); // placed around the centre
            previous = center["distance_km"].get<double>();
        }
        // An unknown category is treated as a filter with no matches.
        QVERIFY(_family->get("/services?city_id=1&category=unknown").body.empty());
    }

    // Narrows the list in two steps, first by barrier and then by eligibility, and expects each to
    // remove something. The eligible result depends on the profile saved in initTestCase.
    void benefitsFollowBarrierAndEligibility()
    {
        const Json all = _family->get("/benefits?eligible_only=false").body;
        const Json housing = _family->get("/benefits?barrier=housing&eligible_only=false").body;
        const Json eligibleHousing = _family->get("/benefits?barrier=housing&eligible_only=true").body;
        QVERIFY(housing.size() < all.size());
        // Strictly fewer, so the housing benefits must include at least one the sample family
        // cannot have and at least one it can.
        QVERIFY(!eligibleHousing.empty() && eligibleHousing.size() < housing.size());
        // The sample family rents with one child: the third-child land is not theirs, the rent
        // deposit loan is.
        std::set<std::string> titles;
        for (const Json &benefit : eligibleHousing)
            titles.insert(benefit["title"].get<std::string>());
        QVERIFY(titles.count("وام ودیعه مسکن مستأجران"));
        QVERIFY(!titles.count("زمین یا واحد مسکونی فرزند سوم"));
    }

    // The count is taken before submitting, because the test needs the difference and not a fixed
    // number of stories.
    void storiesWaitForReviewAndLikesCountOncePerFamily()
    {
        const std::size_t before = _family->get("/stories?topic=housing").body.size();
        const HttpReply submitted = _family->post(
            "/stories", Json{{"author_alias", "خانواده ب"}, {"topic", "housing"}, {"title", "خانه تازه"}, {"body", "متن"}});
        QCOMPARE(submitted.status, 201);
        // The submission is accepted with 201 but must not appear in the public list, so the size
        // stays the same.
        QCOMPARE(_family->get("/stories?topic=housing").body.size(), before);
        for (const Json &story : _family->get("/stories?topic=housing").body)
            QCOMPARE(story["topic"], Json("housing"));

        // Takes the first listed story and its current likes as the baseline. The shared family
        // must not have liked it earlier in the run, or the first like below would not raise the
        // count.
        const Json story = _family->get("/stories").body[0];
        const std::string like = "/stories/" + std::to_string(story["id"].get<long long>()) + "/like";
        const HttpReply liked = _family->post(like);
        QCOMPARE(liked.status, 200);
        QCOMPARE(liked.body["likes"], Json(story["likes"].get<long long>() + 1));
        // Liking again succeeds without counting: from 12 likes, the first call gives 13 and the
        // second gives 13 again.
        QCOMPARE(_family->post(like).body["likes"], liked.body["likes"]);
        QCOMPARE(_family->post("/stories/999999/like").status, 404);
    }

    // The title is sent with spaces around it and must come back trimmed. The listing stays on the
    // server afterwards, so later checks on city 3 will see it.
    void marketListingIsStoredAndFiltered()
    {
        const Json listing = {{"city_id", 3},        {"title", "  کالسکه سالم  "}, {"description", "کم‌کار"},
                              {"category", "stroller"}, {"condition", "good"},       {"mode", "lend"},
                              {"price", 0},          {"contact", "تماس عصرها"}};
        const HttpReply posted = _family->post("/market", listing);
        QCOMPARE(posted.status, 201);
        EXPECT_FITS(contract::violations(posted.body, contract::kMarketItem));
        QCOMPARE(posted.body["title"], Json("کالسکه سالم"));
        const Json lent = _family->get("/market?city_id=3&mode=lend").body;
        // Looks for the id returned by the POST, since other lent items may be listed in the same
        // city.
        QVERIFY(std::any_of(lent.begin(), lent.end(), [&](const Json &m) { return m["id"] == posted.body["id"]; }));
        for (const Json &item : lent) {
            QCOMPARE(item["city_id"], Json(3));
            QCOMPARE(item["mode"], Json("lend"));
        }
        // The new stroller is offered for lending, so asking for gifts must leave it out. This
        // also relies on city 3 having no stroller offered as a gift.
        QVERIFY(_family->get("/market?city_id=3&mode=gift&category=stroller").body.empty());
    }

    // Without a city the reply holds the national offers alone. Each city's list must be longer
    // than that, and the two cities must differ, so neither can be a fixed list returned for any
    // city.
    void clubOffersOfACityIncludeTheNationalOnes()
    {
        const Json national = _family->get("/club/offers").body;
        const Json tehran = _family->get("/club/offers?city_id=1").body;
        const Json mashhad = _family->get("/club/offers?city_id=2").body;
        QVERIFY(tehran.size() > national.size());
        QVERIFY(mashhad.size() > national.size());
        QVERIFY(tehran != mashhad);
    }

    // Guards the amount and variety of the seed data. Most limits are minimums, so adding records
    // is fine, but the exact sets and counts below must be updated when a new kind, topic or
    // category is introduced.
    void seedCoversTheCatalogue()
    {
        QVERIFY(_family->get("/cities").body.size() >= 8);

        int citiesWithFullDirectory = 0;
        for (const Json &city : _family->get("/cities").body) {
            std::map<std::string, int> perCategory;
            for (const Json &center : _family->get("/services?city_id=" + std::to_string(city["id"].get<int>())).body)
                ++perCategory[center["category"].get<std::string>()];
            // The size check is needed because a category without centres has no map entry, and
            // all_of is true for an empty map. A full city therefore has at least 16 centres: 8
            // categories with 2 or more each.
            const bool full = perCategory.size() == 8
                && std::all_of(perCategory.begin(), perCategory.end(), [](const auto &entry) { return entry.second >= 2; });
            citiesWithFullDirectory += full ? 1 : 0;
        }
        QVERIFY(citiesWithFullDirectory >= 5);

        const Json benefits = _family->get("/benefits?eligible_only=false").body;
        std::set<std::string> kinds;
        for (const Json &benefit : benefits)
            kinds.insert(benefit["kind"].get<std::string>());
        QVERIFY(benefits.size() >= 15);
        // Compared as a whole set, so both a missing kind and an additional one fail.
        QCOMPARE(kinds, (std::set<std::string>{"loan", "grant", "insurance", "service", "housing", "job"}));

        const Json stories = _family->get("/stories").body;
        std::set<std::string> topics;
        for (const Json &story : stories)
            topics.insert(story["topic"].get<std::string>());
        QVERIFY(stories.size() >= 10);
        QCOMPARE(topics.size(), std::size_t(5));

        std::set<std::string> offerCategories;
        std::set<int> minChildren;
        std::size_t offers = 0;
        // Gathers offers over city ids 1 to 10. National offers recur in each reply, but the sets
        // collapse the repeats.
        for (int city = 1; city <= 10; ++city) {
            for (const Json &offer : _family->get("/club/offers?city_id=" + std::to_string(city)).body) {
                offerCategories.insert(offer["category"].get<std::string>());
                minChildren.insert(offer["min_children"].get<int>());
            }
        }
        // Counts the national offers alone, not the ones gathered in the loop above.
        offers = _family->get("/club/offers").body.size();
        QVERIFY(offers >= 6);
        QCOMPARE(offerCategories.size(), std::size_t(5));
        QVERIFY(minChildren.size() >= 3);

        std::set<std::string> barrierKeys;
        for (const Json &option : _family->get("/solver/barriers").body)
            barrierKeys.insert(option["key"].get<std::string>());
        for (const char *key : {"housing", "cost", "worry", "health"})
            QVERIFY(barrierKeys.count(key));
        // The four keys above are required by name, and at least one further barrier must exist
        // beside them.
        QVERIFY(barrierKeys.size() > 4);

        const Json journey = _family->get("/journey").body;
        std::vector<std::string> keys;
        for (const Json &stage : journey["stages"])
            keys.push_back(stage["key"].get<std::string>());
        // Kept in a vector because the order of the stages matters here, not just their presence.
        QCOMPARE(keys, (std::vector<std::string>{"decision", "preparation", "pregnancy", "birth", "infant", "growth"}));
        // Follows the keys the server listed, so each stage in the overview must also have a
        // working detail page.
        for (const std::string &key : keys) {
            const Json stage = _family->get("/journey/" + key).body;
            QVERIFY(stage["checklist"].size() >= 4 && stage["checklist"].size() <= 8);
            QVERIFY(!stage["articles"].empty() || !stage["benefits"].empty());
        }
        QCOMPARE(_family->get("/journey/unknown").status, 404);
    }

    // Makes two rows per operation, one without a token and one with an unknown token. A new
    // operation that needs sign-in should be added to the list; login is absent because it is what
    // hands out tokens.
    void everyOperationNeedsAKnownToken_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("unknownToken");
        const std::vector<std::pair<const char *, const char *>> operations = {
            {"GET", "/me"},          {"PATCH", "/me"},           {"GET", "/me/family"},
            {"PUT", "/me/family"},   {"GET", "/cities"},         {"GET", "/solver/barriers"},
            {"POST", "/solver/solve"}, {"POST", "/calculator"},  {"PATCH", "/solver/requests/1"},
            {"GET", "/services"},    {"GET", "/benefits"},       {"GET", "/market"},
            {"POST", "/market"},     {"GET", "/stories"},        {"POST", "/stories"},
            {"POST", "/stories/1/like"}, {"GET", "/club/offers"}, {"GET", "/club/card"},
            {"GET", "/journey"},     {"GET", "/journey/birth"},  {"GET", "/articles"}};
        for (const auto &[method, path] : operations) {
            // addRow formats the row name, giving for example "GET /me without" and "GET /me
            // unknown".
            QTest::addRow("%s %s without", method, path) << QString::fromLatin1(method) << QString::fromLatin1(path) << false;
            QTest::addRow("%s %s unknown", method, path) << QString::fromLatin1(method) << QString::fromLatin1(path) << true;
        }
    }

    void everyOperationNeedsAKnownToken()
    {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(bool, unknownToken);
        // An empty optional opens the session without a token. The other case sends 64 letters
        // 'a', a token no login in this run has returned.
        ApiSession session(_server.port(), unknownToken ? std::optional<std::string>(std::string(64, 'a')) : std::nullopt);
        // The writing calls send a bare "{}", which lacks the fields they normally carry.
        // Expecting 401 all the same means the token is checked before the body is validated or
        // the record is looked up.
        const HttpReply reply = session.send(method.toStdString(), path.toStdString(), method == "GET" ? "" : "{}");
        QCOMPARE(reply.status, 401);
        QVERIFY(isPersianText(reply.body.value("detail", std::string())));
    }

private:
    // Declared before the session so that it is destroyed after it; the server is still there
    // while the session is torn down.
    ServerProcess _server;
    // Held by pointer because it can be created only once the server has started and its port is
    // known.
    std::unique_ptr<ApiSession> _family;
};

} // namespace nestara::test

// Runs the tests under a core application, so no display is needed. The moc include has to follow
// the class because Q_OBJECT is used in this source file.
QTEST_GUILESS_MAIN(nestara::test::ServerContractTest)
#include "test_server_contract.moc"
