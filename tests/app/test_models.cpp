/*
 * Checks how JSON replies become typed models and how request models are written back as JSON. The
 * largest test is a table: a row names a model, its sample is altered by a small set of changes,
 * and decoding must then either succeed or throw DecodeError. The lookup from name to sample and
 * decoder is one shared table, so a row can only use a name registered there. The remaining tests
 * read decoded values through the accessors, compare encoded bodies as exact text, and check the
 * fixed category and topic tables along with their fallbacks for unknown keys.
 */
#include "tests/support/model_samples.h"

#include "app/shared/models/barrier_option.h"
#include "app/shared/models/calculation_request.h"
#include "app/shared/models/calculation_result.h"
#include "app/shared/models/city.h"
#include "app/shared/models/club_card.h"
#include "app/shared/models/family_plan.h"
#include "app/shared/models/family_profile.h"
#include "app/shared/models/journey.h"
#include "app/shared/models/market_item.h"
#include "app/shared/models/post_review.h"
#include "app/shared/models/story.h"
#include "app/shared/models/service_category.h"
#include "app/shared/models/user_record.h"

#include <QTest>

#include <functional>
#include <map>

namespace nestara::test {

using platform::json::DecodeError;
using platform::json::Json;
namespace pj = platform::json;

namespace {

// Decodes one element the way the service's replies are decoded: list models inside a list that
// starts with a valid element, so a bad element must fail the whole list.
struct ModelUnderTest {
    // Called anew for each use, so changes made for one row can't reach another.
    std::function<Json()> sample;
    // The decoded value is dropped; what counts is whether the call throws.
    std::function<void(const Json &)> decode;
};

// Makes the entry for a model that arrives in lists. The lambda keeps its own copy of `sample`,
// because it is stored in the table and called long after this function has returned.
template <typename T>
ModelUnderTest listModel(std::function<Json()> sample)
{
    return {sample, [sample](const Json &element) {
                const Json reply = Json::array({sample(), element});
                const auto list = pj::listOf<T>(reply, &T::fromJson);
                // Catches a decoder that skips a bad element instead of failing. The exception is
                // deliberately not a DecodeError, so it fails the rows that expect success and
                // also those that expect a decoding failure.
                if (list.size() != 2)
                    throw std::logic_error("partial list");
            }};
}

// Maps the model names used in the rows to their sample and decoder. The table is built on the
// first call and then shared, so the returned reference stays valid for the whole run. A new model
// needs an entry here before a row can name it.
const std::map<QString, ModelUnderTest> &models()
{
    static const std::map<QString, ModelUnderTest> table{
        {"profile", {samples::profile, [](const Json &j) { FamilyProfile::fromJson(j); }}},
        {"plan", {samples::plan, [](const Json &j) { FamilyPlan::fromJson(j); }}},
        {"city", listModel<City>([] { return samples::city(); })},
        {"center", listModel<ServiceCenter>(samples::serviceCenter)},
        {"benefit", listModel<Benefit>(samples::benefit)},
        {"market", listModel<MarketItem>(samples::marketItem)},
        {"story", listModel<Story>(samples::story)},
        {"article", listModel<Article>(samples::article)},
        {"offer", listModel<ClubOffer>(samples::clubOffer)},
        {"barrier", listModel<BarrierOption>(samples::barrierOption)},
        {"user", {samples::userRecord, [](const Json &j) { UserRecord::fromJson(j); }}},
        {"calculation", {samples::calculationResult, [](const Json &j) { CalculationResult::fromJson(j); }}},
        {"journey", {samples::journey, [](const Json &j) { Journey::fromJson(j); }}},
        {"stage", {samples::journeyStage, [](const Json &j) { JourneyStage::fromJson(j); }}},
        {"card", {samples::clubCard, [](const Json &j) { ClubCard::fromJson(j); }}},
        {"own story", {samples::ownStory, [](const Json &j) { OwnPost<Story>::fromJson(j, &Story::fromJson); }}},
        {"own listing", {samples::ownListing, [](const Json &j) { OwnPost<MarketItem>::fromJson(j, &MarketItem::fromJson); }}},
    };
    return table;
}

// `changes` is a JSON object whose members replace those of the sample; the text "<absent>"
// removes the member.
Json applyChanges(Json base, const QByteArray &changes)
{
    // The text must be valid JSON with an object at the top, since the loop below walks its
    // members by key.
    const Json parsed = Json::parse(changes.toStdString());
    // Works on top-level members and replaces them whole, without merging. A change such as
    // {"stages": [...]} discards the sample's entire list. The marker for removal is likewise
    // recognised only as the direct value of a top-level member; to leave out a nested member, a
    // row writes the nested object without it.
    for (const auto &[key, value] : parsed.items()) {
        if (value == "<absent>")
            base.erase(key);
        else
            base[key] = value;
    }
    return base;
}

} // namespace

// The table-driven slots take their rows from the _data slot of the same name; the others state
// their expectations directly. Failures are reported per row, so the row names carry the model and
// the change.
class ModelsTest : public QObject {
    Q_OBJECT

private slots:
    // Pins down, member by member, what may be null, what may be absent and which JSON types are
    // taken. Null and absent get separate rows because a decoder can easily treat them
    // differently.
    void strictDecoding_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QByteArray>("changes");
        QTest::addColumn<bool>("decodes");

        // `changes` is passed on as raw bytes, which keeps the UTF-8 of Persian text intact until
        // it is parsed. The model name goes through Latin-1 and has to match a key of models().
        const auto row = [](const char *name, const char *model, const char *changes, bool decodes) {
            QTest::newRow(name) << QString::fromLatin1(model) << QByteArray(changes) << decodes;
        };
        // Every registered model first decodes its unchanged sample. Without these rows, a sample
        // that was already broken would make the rows expecting failure pass for the wrong reason.
        for (const auto &[name, model] : models())
            QTest::newRow(qPrintable(name + QStringLiteral(": sample"))) << name << QByteArray("{}") << true;

        row("profile: city_id null", "profile", R"({"city_id": null})", true);
        row("profile: city_id absent", "profile", R"({"city_id": "<absent>"})", true);
        // An integer member refuses a number written as a real, even a whole one: 2 is fine, 2.0
        // is not. The same rule returns below for ids, prices, likes and percentages.
        row("profile: city_id 2.0", "profile", R"({"city_id": 2.0})", false);
        row("profile: children_count null", "profile", R"({"children_count": null})", false);
        row("profile: children_count absent", "profile", R"({"children_count": "<absent>"})", false);
        row("profile: monthly_income 12.5", "profile", R"({"monthly_income": 12.5})", false);
        row("profile: stage null", "profile", R"({"stage": null})", false);
        // The stage is kept as free text, so a value the app doesn't know still decodes. The state
        // of an own post, further down, is stricter.
        row("profile: unknown stage text kept", "profile", R"({"stage": "retired"})", true);
        row("profile: has_insurance as text", "profile", R"({"has_insurance": "true"})", false);

        // The reverse direction is allowed: a real member takes an integer, so 35 is a valid
        // latitude. Text holding a number is still refused.
        row("city: lat 35", "city", R"({"lat": 35, "lng": 51})", true);
        row("city: province absent", "city", R"({"province": "<absent>"})", false);
        row("city: province null", "city", R"({"province": null})", false);
        row("city: id 1.0", "city", R"({"id": 1.0})", false);
        row("city: lat as text", "city", R"({"lat": "35.7"})", false);

        row("center: price_level 2.0", "center", R"({"price_level": 2.0})", false);
        row("center: verified null", "center", R"({"verified": null})", false);
        row("center: id absent", "center", R"({"id": "<absent>"})", false);
        // The distance may be missing or null, unlike the other members of a centre tried here.
        // When present it must be a number.
        row("center: distance_km absent", "center", R"({"distance_km": "<absent>"})", true);
        row("center: distance_km null", "center", R"({"distance_km": null})", true);
        row("center: distance_km 3", "center", R"({"distance_km": 3})", true);
        row("center: distance_km as text", "center", R"({"distance_km": "3"})", false);
        row("center: rating null", "center", R"({"rating": null})", false);

        row("benefit: link absent", "benefit", R"({"link": "<absent>"})", false);
        row("benefit: link null", "benefit", R"({"link": null})", false);
        row("benefit: monthly_value 12.5", "benefit", R"({"monthly_value": 12.5})", false);
        row("benefit: how_to_apply null", "benefit", R"({"how_to_apply": null})", false);

        row("market: condition absent", "market", R"({"condition": "<absent>"})", false);
        row("market: city_id null", "market", R"({"city_id": null})", false);
        row("market: price 20.0", "market", R"({"price": 20.0})", false);

        row("story: children_count absent", "story", R"({"children_count": "<absent>"})", false);
        row("story: likes 1.0", "story", R"({"likes": 1.0})", false);

        // Null and absent both mean an article without a stage; a value of the wrong type is still
        // an error and isn't read as missing.
        row("article: stage null", "article", R"({"stage": null})", true);
        row("article: stage absent", "article", R"({"stage": "<absent>"})", true);
        row("article: stage a number", "article", R"({"stage": 3})", false);
        row("article: read_minutes null", "article", R"({"read_minutes": null})", false);

        row("offer: description absent", "offer", R"({"description": "<absent>"})", false);
        row("offer: discount_percent 20.0", "offer", R"({"discount_percent": 20.0})", false);

        row("barrier: key null", "barrier", R"({"key": null})", false);
        row("barrier: title absent", "barrier", R"({"title": "<absent>"})", false);

        row("plan: offers null", "plan", R"({"offers": null})", false);
        row("plan: articles absent", "plan", R"({"articles": "<absent>"})", false);
        row("plan: request_id as text", "plan", R"({"request_id": "42"})", false);
        row("plan: disclaimer absent", "plan", R"({"disclaimer": "<absent>"})", false);
        // A fault inside a nested list fails the whole plan. The entry isn't dropped, so a plan
        // never comes out with a shorter list than was sent.
        row("plan: barrier without title", "plan", R"({"barriers": [{"key": "housing"}]})", false);
        row("plan: one bad centre", "plan", R"({"services": [{"id": 1}]})", false);
        row("plan: action target null", "plan", R"({"actions": [{"title": "t", "detail": "d", "target": null}]})", true);
        row("plan: action target absent", "plan", R"({"actions": [{"title": "t", "detail": "d"}]})", true);
        row("plan: action target a number", "plan", R"({"actions": [{"title": "t", "detail": "d", "target": 3}]})", false);
        // The target is absent here as well, but the row before last shows that this alone
        // decodes, so the failure comes from the null detail.
        row("plan: action detail null", "plan", R"({"actions": [{"title": "t", "detail": null}]})", false);

        // The user record asks for none of these members, so a reply carrying just a name is
        // enough, and the name itself may be missing too.
        row("user: only a name", "user", R"({"id": "<absent>", "phone": "<absent>", "gender": "<absent>"})", true);
        row("user: name null", "user", R"({"name": null})", true);
        row("user: name absent", "user", R"({"name": "<absent>"})", true);
        row("user: name a number", "user", R"({"name": 7})", false);

        // The gross cost is a whole number and refuses a real, while the net cost two rows down
        // takes both: its sample is 8000000.5, and the integer 8000000 decodes as well.
        row("calculation: gross_monthly_cost real", "calculation", R"({"gross_monthly_cost": 9500000.0})", false);
        row("calculation: support_monthly_value absent", "calculation", R"({"support_monthly_value": "<absent>"})", false);
        row("calculation: net_monthly_cost integer", "calculation", R"({"net_monthly_cost": 8000000})", true);
        row("calculation: net_monthly_cost as text", "calculation", R"({"net_monthly_cost": "8000000"})", false);
        // The share is taken as text or as a number, and Persian digits in the text are no
        // obstacle. Null and objects are refused.
        row("calculation: share as text", "calculation", R"({"share_of_income_percent": "۲۶٫۷"})", true);
        row("calculation: share integer", "calculation", R"({"share_of_income_percent": 27})", true);
        row("calculation: share null", "calculation", R"({"share_of_income_percent": null})", false);
        row("calculation: share an object", "calculation", R"({"share_of_income_percent": {"value": 1}})", false);
        row("calculation: line without monthly", "calculation", R"({"lines": [{"title": "t"}]})", false);
        row("calculation: line monthly as text", "calculation", R"({"lines": [{"title": "t", "monthly": "1"}]})", false);
        // An empty list is a valid value; a null or absent one is not.
        row("calculation: no lines", "calculation", R"({"lines": []})", true);
        row("calculation: one_time_costs null", "calculation", R"({"one_time_costs": null})", false);
        row("calculation: one_time_support integer", "calculation", R"({"one_time_support": 1})", true);
        row("calculation: a tip that is not text", "calculation", R"({"tips": ["a", 1]})", false);
        row("calculation: tips null", "calculation", R"({"tips": null})", false);
        row("calculation: one bad benefit", "calculation", R"({"benefits": [{"id": 1}]})", false);

        row("journey: current null", "journey", R"({"current": null})", true);
        row("journey: current absent", "journey", R"({"current": "<absent>"})", true);
        row("journey: current a number", "journey", R"({"current": 2})", false);
        row("journey: stages absent", "journey", R"({"stages": "<absent>"})", false);
        row("journey: stages null", "journey", R"({"stages": null})", false);
        row("journey: no stages", "journey", R"({"stages": []})", true);
        // The order of a stage may be any number, even 1.5, because it is held as text for
        // display. Null, a missing member and a list are refused.
        row("journey: order real", "journey", R"({"stages": [{"key": "k", "order": 1.5, "title": "t", "description": "d"}]})", true);
        row("journey: order null", "journey", R"({"stages": [{"key": "k", "order": null, "title": "t", "description": "d"}]})", false);
        row("journey: order absent", "journey", R"({"stages": [{"key": "k", "title": "t", "description": "d"}]})", false);
        row("journey: order a list", "journey", R"({"stages": [{"key": "k", "order": [1], "title": "t", "description": "d"}]})", false);
        row("journey: stage key a number", "journey", R"({"stages": [{"key": 1, "order": 1, "title": "t", "description": "d"}]})", false);
        row("journey: stage without description", "journey", R"({"stages": [{"key": "k", "order": 1, "title": "t"}]})", false);

        // A single stage may come without a title, whereas the stages listed in a journey are
        // written with one throughout these rows. The description has no such leniency.
        row("stage: title null", "stage", R"({"title": null})", true);
        row("stage: title absent", "stage", R"({"title": "<absent>"})", true);
        row("stage: title a number", "stage", R"({"title": 3})", false);
        row("stage: description null", "stage", R"({"description": null})", false);
        row("stage: checklist absent", "stage", R"({"checklist": "<absent>"})", false);
        row("stage: checklist item null", "stage", R"({"checklist": ["a", null]})", false);
        // The lists of articles, services and benefits are decoded with the stage, so one article
        // with nothing but an id makes the whole stage fail.
        row("stage: one bad article", "stage", R"({"articles": [{"id": 1}]})", false);
        row("stage: services null", "stage", R"({"services": null})", false);
        row("stage: benefits absent", "stage", R"({"benefits": "<absent>"})", false);

        row("card: name null", "card", R"({"name": null})", true);
        row("card: name absent", "card", R"({"name": "<absent>"})", true);
        row("card: name a number", "card", R"({"name": 1})", false);
        row("card: children_count real", "card", R"({"children_count": 2.0})", false);
        row("card: children_count null", "card", R"({"children_count": null})", false);
        row("card: level absent", "card", R"({"level": "<absent>"})", false);
        // The member number is accepted as text. A boolean is refused and not turned into "true"
        // or "1".
        row("card: member_id as text", "card", R"({"member_id": "100042"})", true);
        row("card: member_id null", "card", R"({"member_id": null})", false);
        row("card: member_id a boolean", "card", R"({"member_id": true})", false);
        row("card: verify_code absent", "card", R"({"verify_code": "<absent>"})", false);
        row("own story: state absent", "own story", R"({"state": "<absent>"})", false);
        // The state comes from a closed set, so an unknown word is an error. This differs from the
        // profile's stage, where unknown text is kept.
        row("own story: unknown state", "own story", R"({"state": "deleted"})", false);
        row("own story: reason absent", "own story", R"({"reason": "<absent>"})", true);
        row("own story: reason a number", "own story", R"({"reason": 3})", false);
        // The post's own members sit in the same object as `state` and `reason`, so removing
        // `likes` at the top level makes the story part fail, and the own post with it.
        row("own story: story member missing", "own story", R"({"likes": "<absent>"})", false);
        row("own listing: hidden", "own listing", R"({"state": "hidden", "reason": "گزارش سه خانواده"})", true);
    }

    void strictDecoding()
    {
        QFETCH(QString, model);
        QFETCH(QByteArray, changes);
        QFETCH(bool, decodes);

        // at() throws for a name that isn't registered, so a misspelt model in a row fails instead
        // of quietly testing nothing.
        const ModelUnderTest &m = models().at(model);
        const Json input = applyChanges(m.sample(), changes);
        // When decoding should work, an escaping exception fails the row by itself. When it
        // shouldn't, the exception has to be a DecodeError; any other type, such as the one for a
        // partial list, counts as a failure.
        if (decodes)
            m.decode(input);
        else
            QVERIFY_THROWS_EXCEPTION(DecodeError, m.decode(input));
    }

    // The table above shows that integers are accepted for real members; this shows that the value
    // survives the conversion, so 35 reads back as 35.0 and a rating of 4 as 4.0.
    void numbersWidenToReal()
    {
        const City city = City::fromJson(applyChanges(samples::city(), R"({"lat": 35, "lng": 51})"));
        QCOMPARE(city.lat(), 35.0);
        QCOMPARE(city.lng(), 51.0);

        const ServiceCenter center = ServiceCenter::fromJson(applyChanges(samples::serviceCenter(), R"({"lat": 35, "lng": 51, "rating": 4})"));
        QCOMPARE(center.lat(), 35.0);
        QCOMPARE(center.lng(), 51.0);
        QCOMPARE(center.rating(), 4.0);
    }

    void distance_data()
    {
        QTest::addColumn<QByteArray>("changes");
        QTest::addColumn<bool>("hasDistance");
        QTest::addColumn<double>("distance");
        // The 0.0 in the first two rows is a filler that the test doesn't read, since there is no
        // distance to compare.
        QTest::newRow("absent") << QByteArray(R"({"distance_km": "<absent>"})") << false << 0.0;
        QTest::newRow("null") << QByteArray(R"({"distance_km": null})") << false << 0.0;
        QTest::newRow("integer 3") << QByteArray(R"({"distance_km": 3})") << true << 3.0;
        QTest::newRow("real") << QByteArray(R"({"distance_km": 1.25})") << true << 1.25;
    }

    void distance()
    {
        QFETCH(QByteArray, changes);
        QFETCH(bool, hasDistance);
        QFETCH(double, distance);
        const ServiceCenter center = ServiceCenter::fromJson(applyChanges(samples::serviceCenter(), changes));
        QCOMPARE(center.distanceKm().has_value(), hasDistance);
        // The optional is dereferenced only when a value is expected; the comparison before it has
        // already ended the test if the two disagree.
        if (hasDistance)
            QCOMPARE(*center.distanceKm(), distance);
    }

    void planKeepsWhatScreensShow()
    {
        Json json = samples::plan();
        // A plan needs just the title of a barrier. The second entry has no key, and both carry or
        // lack members the model doesn't use, yet the result is the two titles in the order sent.
        // The standalone barrier model is stricter and requires a key.
        json["barriers"] = Json::parse(R"([{"key": "housing", "title": "مسکن", "score": 0.9}, {"title": "هزینه", "extra": {}}])");
        const FamilyPlan plan = FamilyPlan::fromJson(json);

        QCOMPARE(plan.requestId(), 42);
        QCOMPARE(plan.barriers(), (std::vector<QString>{QStringLiteral("مسکن"), QStringLiteral("هزینه")}));
        QCOMPARE(plan.benefits().size(), 1u);
        QCOMPARE(plan.services().front().name(), QStringLiteral("درمانگاه مهر"));
        QCOMPARE(plan.offers().front().discountPercent(), 20);
        QCOMPARE(plan.stories().front().id(), 42);
        QCOMPARE(plan.articles().front().readMinutes(), 6);
        QCOMPARE(plan.actions().size(), 2u);
        QCOMPARE(plan.actions()[0].target(), std::optional<QString>(QStringLiteral("/benefits?eligible=1")));
        // The second action in the sample yields an empty optional, not an empty string, so a
        // screen can tell that there is nowhere to go.
        QVERIFY(!plan.actions()[1].target().has_value());
        QCOMPARE(plan.disclaimer(), QStringLiteral("این برنامه جایگزین مشاوره نیست."));
    }

    void typedRepliesKeepWhatScreensShow()
    {
        const UserRecord user = UserRecord::fromJson(samples::userRecord());
        QCOMPARE(user.name(), std::optional<QString>(QStringLiteral("مریم")));
        // An empty object is the extreme case: it still decodes, and the name is simply unset.
        QVERIFY(!UserRecord::fromJson(Json::object()).name());

        const CalculationResult result = CalculationResult::fromJson(samples::calculationResult());
        QCOMPARE(result.grossMonthlyCost(), 9500000);
        QCOMPARE(result.supportMonthlyValue(), 1500000);
        // The fraction .5 is there on purpose: it would be lost if the net cost passed through an
        // integer. The gross cost and the support above are whole numbers.
        QCOMPARE(result.netMonthlyCost(), 8000000.5);
        // Read back as text whatever form it had in the reply, because both text and numbers are
        // allowed.
        QCOMPARE(result.shareOfIncomePercent(), QStringLiteral("26.7"));
        QCOMPARE(result.lines().size(), 2u);
        QCOMPARE(result.lines()[0].title(), QStringLiteral("خوراک"));
        QCOMPARE(result.lines()[0].monthly(), 4000000.0); // an integer widens
        QCOMPARE(result.lines()[1].monthly(), 1250000.5);
        QCOMPARE(result.oneTimeCosts(), 30000000.0);
        QCOMPARE(result.oneTimeSupport(), 12000000.5);
        QCOMPARE(result.tips(), (std::vector<QString>{QStringLiteral("پس‌انداز"), QStringLiteral("بیمه")}));
        QCOMPARE(result.benefits().front().title(), QStringLiteral("وام ازدواج"));

        const Journey journey = Journey::fromJson(samples::journey());
        QCOMPARE(journey.stages().size(), 2u);
        QCOMPARE(journey.stages()[0].key(), QStringLiteral("decision"));
        // The order is text as well: the first stage gives "1", while the second keeps its Persian
        // digit and isn't converted to Latin.
        QCOMPARE(journey.stages()[0].order(), QStringLiteral("1"));
        QCOMPARE(journey.stages()[1].order(), QStringLiteral("۲"));
        QCOMPARE(journey.stages()[1].title(), QStringLiteral("تولد"));
        QCOMPARE(journey.stages()[1].description(), QStringLiteral("روزهای نخست"));
        QCOMPARE(journey.current(), std::optional<QString>(QStringLiteral("birth")));

        const JourneyStage stage = JourneyStage::fromJson(samples::journeyStage());
        QCOMPARE(stage.title(), QStringLiteral("تولد"));
        QCOMPARE(stage.description(), QStringLiteral("روزهای نخست"));
        QCOMPARE(stage.checklist(), (std::vector<QString>{QStringLiteral("شناسنامه"), QStringLiteral("واکسن")}));
        QCOMPARE(stage.articles().front().readMinutes(), 6);
        QCOMPARE(stage.services().front().name(), QStringLiteral("درمانگاه مهر"));
        QCOMPARE(stage.benefits().size(), 1u);
        // A null title becomes an empty string here, whereas the user's name and the card's name
        // stay optional. Callers of title() therefore check for emptiness, not for a missing
        // value.
        QCOMPARE(JourneyStage::fromJson(applyChanges(samples::journeyStage(), R"({"title": null})")).title(), QString());

        const ClubCard card = ClubCard::fromJson(samples::clubCard());
        QCOMPARE(card.name(), std::optional<QString>(QStringLiteral("خانواده احمدی")));
        QCOMPARE(card.childrenCount(), 2);
        QCOMPARE(card.level(), QStringLiteral("silver"));
        // Text, even though it consists of digits, because the member number may arrive as text.
        QCOMPARE(card.memberId(), QStringLiteral("100042"));
        QCOMPARE(card.verifyCode(), QStringLiteral("7315"));
    }

    // Reads all ten members one by one and then writes the profile back. The round trip would
    // reveal a member that is decoded but lost on the way out, which the accessor checks alone
    // can't.
    void profileDecodesEveryField()
    {
        const FamilyProfile p = FamilyProfile::fromJson(samples::profile());
        QCOMPARE(p.cityId(), std::optional<std::int64_t>(2));
        QCOMPARE(p.maritalStatus(), QStringLiteral("married"));
        QCOMPARE(p.stage(), QStringLiteral("pregnancy"));
        QCOMPARE(p.childrenCount(), 1);
        QCOMPARE(p.monthlyIncome(), 25000000);
        QCOMPARE(p.housingStatus(), QStringLiteral("rent"));
        QCOMPARE(p.monthlyHousingCost(), 8000000);
        QCOMPARE(p.fatherEmployment(), QStringLiteral("employed"));
        QCOMPARE(p.motherEmployment(), QStringLiteral("student"));
        QCOMPARE(p.hasInsurance(), false);
        // What the service sent goes back unchanged, in the same key order.
        QCOMPARE(p.toJson().dump(), samples::profile().dump());
    }

    void startingProfileEncoding()
    {
        // The city isn't chosen yet, and the key is still written, with null. Leaving it out would
        // change the body, and the exact text comparison would fail.
        QCOMPARE(QByteArray::fromStdString(FamilyProfile::starting().toJson().dump()),
                 QByteArray(R"({"city_id":null,"marital_status":"married","stage":"decision","children_count":0,)"
                            R"("monthly_income":0,"housing_status":"rent","monthly_housing_cost":0,)"
                            R"("father_employment":"employed","mother_employment":"none","has_insurance":true})"));
    }

    // Sets all seven members and compares the exact body, so a renamed key, a changed order or a
    // dropped zero such as the housing cost shows up at once.
    void calculationRequestEncoding()
    {
        CalculationRequest request;
        request.cityId = 3;
        request.monthlyIncome = 30000000;
        request.monthlyHousingCost = 0;
        request.housingStatus = QStringLiteral("with_family");
        request.currentChildren = 1;
        request.plannedChildren = 2;
        request.motherEmployment = QStringLiteral("employed");
        QCOMPARE(QByteArray::fromStdString(request.toJson().dump()),
                 QByteArray(R"({"city_id":3,"monthly_income":30000000,"monthly_housing_cost":0,)"
                            R"("housing_status":"with_family","current_children":1,"planned_children":2,)"
                            R"("mother_employment":"employed"})"));
        // After the reset the key has to remain with a null value. at() throws if the key is gone,
        // so leaving it out would fail here too.
        request.cityId.reset();
        QVERIFY(request.toJson().at("city_id").is_null());
    }

    void serviceCategoryTable()
    {
        QStringList keys;
        for (const ServiceCategory &c : serviceCategories)
            keys << QString::fromLatin1(c.key);
        // The sequence is part of the expectation, since positions are derived from it. Counting
        // from 0, "bank" is the sixth key and so has position 5.
        QCOMPARE(keys, (QStringList{"kindergarten", "health", "fertility", "counseling", "municipal", "bank",
                                    "recreation", "education"}));
        QCOMPARE(serviceCategoryPosition(QStringLiteral("bank")), 5);
        QCOMPARE(serviceCategoryLabel(QStringLiteral("counseling")), QStringLiteral("مشاوره"));
        QCOMPARE(serviceCategoryIcon(QStringLiteral("kindergarten")), QStringLiteral("child_care"));

        // An unknown key falls back to position 0, which is also the position of "kindergarten",
        // so a 0 doesn't tell whether the key was found. The label falls back to the key itself
        // and the icon to a general map pin name.
        QCOMPARE(serviceCategoryPosition(QStringLiteral("zoo")), 0);
        QCOMPARE(serviceCategoryLabel(QStringLiteral("zoo")), QStringLiteral("zoo"));
        QCOMPARE(serviceCategoryIcon(QStringLiteral("zoo")), QStringLiteral("location_on"));
    }

    // A story's "approved" and a listing's "published" read as one state; a blank reason is none.
    void postReviewReadsWhatTheFamilySees_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("reason");
        QTest::newRow("pending") << QByteArray(R"({"state": "pending", "reason": null})") << "در انتظار بررسی" << QString();
        QTest::newRow("approved") << QByteArray(R"({"state": "approved"})") << "منتشر شده" << QString();
        QTest::newRow("published") << QByteArray(R"({"state": "published", "reason": "  "})") << "منتشر شده" << QString();
        // The reason is trimmed: one space on either side is sent and the bare word comes out. In
        // the row above, two spaces trim down to nothing and count as no reason.
        QTest::newRow("rejected") << QByteArray(R"({"state": "rejected", "reason": " تبلیغ "})") << "رد شده" << "تبلیغ";
        QTest::newRow("hidden") << QByteArray(R"({"state": "hidden", "reason": "گزارش شد"})") << "پنهان شده" << "گزارش شد";
    }

    void postReviewReadsWhatTheFamilySees()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, label);
        QFETCH(QString, reason);
        const PostReview review = PostReview::fromJson(Json::parse(json.toStdString()));
        QCOMPARE(postStateLabel(review.state), label);
        QCOMPARE(review.reason.value_or(QString()), reason);
        // value_or() in the line before gives an empty string both for no reason and for an empty
        // one. This check separates the two: a blank reason must leave the optional unset.
        QCOMPARE(review.reason.has_value(), !reason.isEmpty());
    }

    // The comment is trimmed by the form; an empty one is left out of the body.
    void reportEncoding()
    {
        // The key is missing altogether, neither null nor an empty string. That differs from the
        // city in the profile and the calculation request, which is written as null.
        QCOMPARE(ReportDraft({"scam", {}}).toJson().dump(), R"({"category":"scam"})");
        QCOMPARE(ReportDraft({"other", "متن"}).toJson().dump(), R"({"category":"other","comment":"متن"})");
    }

    void storyTopicTable()
    {
        QStringList keys;
        for (const StoryTopic &t : storyTopics)
            keys << QString::fromLatin1(t.key);
        // Fixes both the set of topics and their order, so adding or moving one has to be repeated
        // here.
        QCOMPARE(keys, (QStringList{"economy", "work_balance", "worries", "housing", "education"}));
        QCOMPARE(storyTopicLabel(QStringLiteral("work_balance")), QStringLiteral("تعادل کار و خانواده"));
        // A topic outside the table is shown by its raw key, the same fallback as for the service
        // category labels.
        QCOMPARE(storyTopicLabel(QStringLiteral("travel")), QStringLiteral("travel"));
    }
};

} // namespace nestara::test

// Nothing here creates a widget, so this main sets up a QCoreApplication and the test runs without
// a display.
QTEST_GUILESS_MAIN(nestara::test::ModelsTest)
#include "test_models.moc"
