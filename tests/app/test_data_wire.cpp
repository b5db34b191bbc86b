// What each repository operation puts on the wire: method, path, query, headers and body bytes,
// and which reply shapes it refuses.

#include "tests/support/await.h"
#include "tests/support/fake_service.h"
#include "tests/support/model_samples.h"
#include "tests/support/test_helpers.h"

#include "app/features/content/club/club_data.h"
#include "app/features/content/journey/journey_data.h"
#include "app/features/content/learn/learn_data.h"
#include "app/features/content/market/market_data.h"
#include "app/features/content/stories/stories_data.h"
#include "app/features/family/data/family_repository.h"
#include "app/features/services/data/services_repository.h"
#include "app/features/solver/data/solver_repository.h"

#include <qcoro/qcorotask.h>

#include <QTest>

#include <functional>

namespace nestara::test {

using platform::json::DecodeError;
using platform::json::Json;
using platform::state::Container;

// Runs one repository operation to completion; throws what the operation throws.
using Operation = std::function<void(Container &)>;

} // namespace nestara::test

// Runs repository operations against a scripted HTTP service and checks the exact request sent,
// the decoded result or the exception thrown. The tables store each operation as a callable made
// by op(), so one test body serves all rows. A reply is queued before the operation runs, because
// the operation waits for it to finish. Qt Test needs this declaration to hold an Operation in a
// data column, and it has to stand outside the namespace, which is why that is closed and opened
// again around it.
Q_DECLARE_METATYPE(nestara::test::Operation)

namespace nestara::test {
namespace {

// Wraps a call on a repository as an Operation. The provider is captured by reference, so it has
// to outlive the table; the rows pass the global providers and not temporaries. The call itself is
// copied.
template <typename P, typename Call>
Operation op(const P &repositoryProvider, Call call)
{
    // The repository is read when the operation runs, not when the table is built. Qt Test calls
    // the _data functions before init(), when there is no context yet. An exception from the task
    // comes out of await() and so reaches the test.
    return [&repositoryProvider, call](Container &c) { await(call(*c.read(repositoryProvider))); };
}

QByteArray bytes(const Json &json) { return QByteArray::fromStdString(json.dump()); }

// Works on its own copy, so the sample stays whole. All other keys are kept, which makes the
// missing one the only reason for a refusal.
QByteArray withoutKey(Json json, const char *key)
{
    json.erase(key);
    return bytes(json);
}

// Sets the fields that the expected body of createMarketItem lists, so the two have to be changed
// together.
MarketItemDraft sampleDraft()
{
    MarketItemDraft d;
    d.cityId = 3;
    d.title = QStringLiteral("کالسکه");
    d.description = QStringLiteral("تمیز");
    d.category = QStringLiteral("stroller");
    d.condition = QStringLiteral("good");
    d.mode = QStringLiteral("sell");
    d.price = 4500000;
    d.contact = QStringLiteral("0912");
    return d;
}

} // namespace

// Checks repositories without the providers' caching on top: each operation is run directly and
// its request is read from the service's record.
class DataWireTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Runs before each data row, not once for each function, so the request count starts at
        // zero for every operation in the tables.
        _served = std::make_unique<ServedContext>(QStringLiteral("tok-1"));
        QVERIFY(_served->service.port() != 0);
    }
    // Ends the context after each row, which also leaves _served empty while the next table is
    // built.
    void cleanup() { _served.reset(); }

    // Each row gives an operation, a reply it can accept, and the request expected for it.
    // hasQuery stands beside query to tell a URL without a question mark from one with an empty
    // query after it.
    void request_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("hasQuery");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QByteArray>("body");

        // An empty array is the smallest reply that a list operation accepts.
        const QByteArray list = "[]";
        // Used where the operation does not need any particular field in the reply. The others get
        // a full sample, since a reply that does not decode would throw before the request is
        // checked.
        const QByteArray object = "{}";
        const auto &fam = familyRepositoryProvider;
        const auto &sol = solverRepositoryProvider;
        const auto &svc = servicesRepositoryProvider;
        const auto &con = contentRepositoryProvider;

        QTest::newRow("me") << op(fam, [](FamilyRepository &r) { return r.me(); }) << bytes(samples::userRecord()) << QByteArray("GET")
                            << "/me" << false << "" << QByteArray();
        // Null is a proper answer here: it stands for a user without a saved family.
        QTest::newRow("getFamily") << op(fam, [](FamilyRepository &r) { return r.getFamily(); }) << QByteArray("null")
                                   << QByteArray("GET") << "/me/family" << false << "" << QByteArray();
        // The body is compared byte for byte, so the order of the fields counts too. The unset
        // city is sent as null and not left out. The reply has to be a full profile, because
        // saving returns what the service sends back.
        QTest::newRow("saveFamily starting profile")
            << op(fam, [](FamilyRepository &r) { return r.saveFamily(FamilyProfile::starting()); })
            << bytes(FamilyProfile::starting().toJson()) << QByteArray("PUT") << "/me/family" << false << ""
            << QByteArray(R"({"city_id":null,"marital_status":"married","stage":"decision","children_count":0,)"
                          R"("monthly_income":0,"housing_status":"rent","monthly_housing_cost":0,)"
                          R"("father_employment":"employed","mother_employment":"none","has_insurance":true})");
        QTest::newRow("cities") << op(fam, [](FamilyRepository &r) { return r.cities(); }) << list << QByteArray("GET")
                                << "/cities" << false << "" << QByteArray();

        QTest::newRow("barriers") << op(sol, [](SolverRepository &r) { return r.barriers(); }) << list
                                  << QByteArray("GET") << "/solver/barriers" << false << "" << QByteArray();
        // Nothing chosen and nothing typed still sends both fields, as an empty text and an empty
        // array.
        QTest::newRow("solve without barriers or concern")
            << op(sol, [](SolverRepository &r) { return r.solve({}, QString()); }) << bytes(samples::plan())
            << QByteArray("POST") << "/solver/solve" << false << "" << QByteArray(R"({"message":"","barriers":[]})");
        // The concern goes out as typed: its leading space and final newline are kept, and the
        // quotes and the newline are escaped as JSON. The call takes the barriers first, while the
        // body puts the message first.
        QTest::newRow("solve with concern and barriers")
            << op(sol, [](SolverRepository &r) {
                   return r.solve({QStringLiteral("housing"), QStringLiteral("cost")}, QStringLiteral(" اجاره \"بالا\"\n"));
               })
            << bytes(samples::plan()) << QByteArray("POST") << "/solver/solve" << false << ""
            << QByteArray::fromStdString(Json{{"message", " اجاره \"بالا\"\n"}, {"barriers", {"housing", "cost"}}}.dump());
        // Three fields are set and the rest show the defaults on the wire: a null city, and zero
        // for the income, the housing cost and the current children.
        QTest::newRow("calculate")
            << op(sol, [](SolverRepository &r) {
                   CalculationRequest request;
                   request.housingStatus = QStringLiteral("rent");
                   request.plannedChildren = 1;
                   request.motherEmployment = QStringLiteral("none");
                   return r.calculate(request);
               })
            << bytes(samples::calculationResult()) << QByteArray("POST") << "/calculator" << false << ""
            << QByteArray(R"({"city_id":null,"monthly_income":0,"monthly_housing_cost":0,"housing_status":"rent",)"
                          R"("current_children":0,"planned_children":1,"mother_employment":"none"})");
        // The request id goes into the path and only the status into the body, as its wire name.
        QTest::newRow("reportStatus found")
            << op(sol, [](SolverRepository &r) { return r.reportStatus(42, FeedbackStatus::FoundService); }) << object
            << QByteArray("PATCH") << "/solver/requests/42" << false << "" << QByteArray(R"({"status":"found_service"})");
        // The reply is a bare JSON string and the operation still succeeds, so the content of a
        // good reply does not matter here.
        QTest::newRow("reportStatus received")
            << op(sol, [](SolverRepository &r) { return r.reportStatus(7, FeedbackStatus::ReceivedService); })
            << QByteArray("\"ignored\"") << QByteArray("PATCH") << "/solver/requests/7" << false << ""
            << QByteArray(R"({"status":"received_service"})");

        // The filters are given as category, city and price level. The two unset ones are left out
        // of the query and not sent empty.
        QTest::newRow("services city only")
            << op(svc, [](ServicesRepository &r) { return r.services({std::nullopt, 3, std::nullopt}); }) << list
            << QByteArray("GET") << "/services" << true << "city_id=3" << QByteArray();
        // The query has a fixed order, city, category, price level, which differs from the order
        // of the arguments.
        QTest::newRow("services every filter")
            << op(svc, [](ServicesRepository &r) { return r.services({QStringLiteral("health"), 3, 1}); }) << list
            << QByteArray("GET") << "/services" << true << "city_id=3&category=health&max_price_level=1" << QByteArray();
        // "a+b&c=d" must arrive as one value, so + becomes %2B, & becomes %26 and = becomes %3D.
        // Left bare, the & would begin a new parameter, and many servers read + as a space.
        QTest::newRow("services text that looks like query syntax")
            << op(svc, [](ServicesRepository &r) { return r.services({QStringLiteral("a+b&c=d"), 3, std::nullopt}); })
            << list << QByteArray("GET") << "/services" << true << "city_id=3&category=a%2Bb%26c%3Dd" << QByteArray();
        // The switch is sent also when it is off; unlike an unset filter, false does not drop out
        // of the query.
        QTest::newRow("benefits switch off")
            << op(svc, [](ServicesRepository &r) { return r.benefits({std::nullopt, false}); }) << list
            << QByteArray("GET") << "/benefits" << true << "eligible_only=false" << QByteArray();
        QTest::newRow("benefits barrier and switch on")
            << op(svc, [](ServicesRepository &r) { return r.benefits({QStringLiteral("housing"), true}); }) << list
            << QByteArray("GET") << "/benefits" << true << "barrier=housing&eligible_only=true" << QByteArray();

        // Without filters the path stands alone, with no question mark after it.
        QTest::newRow("market no filters")
            << op(con, [](ContentRepository &r) { return r.market({}); }) << list << QByteArray("GET") << "/market"
            << false << "" << QByteArray();
        QTest::newRow("market city and mode")
            << op(con, [](ContentRepository &r) { return r.market({std::nullopt, 3, QStringLiteral("gift")}); }) << list
            << QByteArray("GET") << "/market" << true << "city_id=3&mode=gift" << QByteArray();
        QTest::newRow("market every filter")
            << op(con, [](ContentRepository &r) { return r.market({QStringLiteral("toys"), 3, QStringLiteral("sell")}); })
            << list << QByteArray("GET") << "/market" << true << "city_id=3&category=toys&mode=sell" << QByteArray();
        // The price is sent as a number and the contact as text, which keeps its leading zero. The
        // expected body is built in the order in which the draft is written out.
        QTest::newRow("createMarketItem")
            << op(con, [](ContentRepository &r) { return r.createMarketItem(sampleDraft()); }) << object
            << QByteArray("POST") << "/market" << false << ""
            << QByteArray::fromStdString(Json{{"city_id", 3}, {"title", "کالسکه"}, {"description", "تمیز"},
                                              {"category", "stroller"}, {"condition", "good"}, {"mode", "sell"},
                                              {"price", 4500000}, {"contact", "0912"}}.dump());
        QTest::newRow("stories any topic")
            << op(con, [](ContentRepository &r) { return r.stories(std::nullopt); }) << list << QByteArray("GET")
            << "/stories" << false << "" << QByteArray();
        QTest::newRow("stories one topic")
            << op(con, [](ContentRepository &r) { return r.stories(QStringLiteral("housing")); }) << list
            << QByteArray("GET") << "/stories" << true << "topic=housing" << QByteArray();
        // A POST without a body; request() then also expects that no content type is sent.
        QTest::newRow("likeStory")
            << op(con, [](ContentRepository &r) { return r.likeStory(42); }) << object << QByteArray("POST")
            << "/stories/42/like" << false << "" << QByteArray();
        // The four texts are given by position: alias, topic, title, body. Swapping two of them
        // would still compile, and the expected body is what shows it.
        QTest::newRow("submitStory")
            << op(con, [](ContentRepository &r) {
                   return r.submitStory({QStringLiteral("مادر آرین"), QStringLiteral("housing"), QStringLiteral("خانه"),
                                         QStringLiteral("متن")});
               })
            << object << QByteArray("POST") << "/stories" << false << ""
            << QByteArray::fromStdString(
                   Json{{"author_alias", "مادر آرین"}, {"topic", "housing"}, {"title", "خانه"}, {"body", "متن"}}.dump());
        // No city means no query, so the service is asked for offers without any restriction to a
        // city.
        QTest::newRow("clubOffers any city")
            << op(con, [](ContentRepository &r) { return r.clubOffers(std::nullopt); }) << list << QByteArray("GET")
            << "/club/offers" << false << "" << QByteArray();
        QTest::newRow("clubOffers one city")
            << op(con, [](ContentRepository &r) { return r.clubOffers(5); }) << list << QByteArray("GET")
            << "/club/offers" << true << "city_id=5" << QByteArray();
        QTest::newRow("clubCard") << op(con, [](ContentRepository &r) { return r.clubCard(); }) << bytes(samples::clubCard())
                                  << QByteArray("GET") << "/club/card" << false << "" << QByteArray();
        QTest::newRow("journey") << op(con, [](ContentRepository &r) { return r.journey(); }) << bytes(samples::journey())
                                 << QByteArray("GET") << "/journey" << false << "" << QByteArray();
        QTest::newRow("journeyStage")
            << op(con, [](ContentRepository &r) { return r.journeyStage(QStringLiteral("birth")); }) << bytes(samples::journeyStage())
            << QByteArray("GET") << "/journey/birth" << false << "" << QByteArray();
        // The key is escaped as a single path segment: / becomes %2F, ? becomes %3F, = becomes %3D
        // and # becomes %23. Unescaped, it would add segments, start a query and cut the rest off
        // as a fragment.
        QTest::newRow("journeyStage key stays one segment")
            << op(con, [](ContentRepository &r) { return r.journeyStage(QStringLiteral("a/../b?x=1#y")); })
            << bytes(samples::journeyStage())
            << QByteArray("GET") << "/journey/a%2F..%2Fb%3Fx%3D1%23y" << false << "" << QByteArray();
        QTest::newRow("articles")
            << op(con, [](ContentRepository &r) { return r.articles(QStringLiteral("finance")); }) << list
            << QByteArray("GET") << "/articles" << true << "section=finance" << QByteArray();
    }

    // Runs one row and compares every part of its request. The operation must first succeed: an
    // exception from it would fail the row before anything is compared.
    void request()
    {
        QFETCH(Operation, operation);
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(bool, hasQuery);
        QFETCH(QString, query);
        QFETCH(QByteArray, body);

        // The reply is queued without naming a path, so a request to a wrong path is still
        // answered and then shows up in the path comparison.
        _served->service.enqueue(ScriptedReply::json(200, reply));
        // Returns only when the operation has finished, so the record below is complete and needs
        // no retrying comparison.
        operation(_served->context.container());

        // Exactly one request: no repeat, and no extra one to fetch something else.
        QCOMPARE(_served->service.requestCount(), 1);
        const RecordedRequest &sent = _served->service.lastRequest();
        QCOMPARE(sent.method, method);
        // The path is compared in its escaped form, which is what the row with the awkward stage
        // key depends on.
        QCOMPARE(sent.apiPath(), path);
        QCOMPARE(sent.hasQuery, hasQuery);
        QCOMPARE(sent.rawQuery, query);
        QCOMPARE(sent.body, body);
        // The token is the one given to the context in init(); it has to go out with reads and
        // writes alike.
        QCOMPARE(sent.header("authorization"), QByteArray("Bearer tok-1"));
        // A content type belongs only to requests with a body. Only its beginning is compared, so
        // a charset after it is allowed.
        if (body.isEmpty())
            QVERIFY(!sent.hasHeader("content-type"));
        else
            QVERIFY(sent.header("content-type").startsWith("application/json"));
    }

    // Replies of the wrong shape fail as decoding errors even though the request succeeded.
    void refusedReply_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QByteArray>("reply");
        const auto &fam = familyRepositoryProvider;
        const auto &sol = solverRepositoryProvider;
        const auto &svc = servicesRepositoryProvider;
        const auto &con = contentRepositoryProvider;

        QTest::newRow("me array") << op(fam, [](FamilyRepository &r) { return r.me(); }) << QByteArray("[]");
        // Null is refused for the user, although getFamily() accepts it as "no family".
        QTest::newRow("me null") << op(fam, [](FamilyRepository &r) { return r.me(); }) << QByteArray("null");
        QTest::newRow("me name a number") << op(fam, [](FamilyRepository &r) { return r.me(); }) << QByteArray(R"({"name": 1})");
        QTest::newRow("family array") << op(fam, [](FamilyRepository &r) { return r.getFamily(); }) << QByteArray("[]");
        // One field alone is not a profile; the missing ones are not filled with defaults.
        QTest::newRow("family incomplete")
            << op(fam, [](FamilyRepository &r) { return r.getFamily(); }) << QByteArray(R"({"city_id": 1})");
        // A success status is not enough: the reply to a save has to be the profile itself,
        // because it becomes the result.
        QTest::newRow("saved profile that does not decode")
            << op(fam, [](FamilyRepository &r) { return r.saveFamily(FamilyProfile::starting()); })
            << QByteArray(R"({"ok": true})");
        QTest::newRow("cities object") << op(fam, [](FamilyRepository &r) { return r.cities(); }) << QByteArray("{}");
        // A null list is refused and not taken as an empty one, so a broken reply cannot look like
        // a service without cities.
        QTest::newRow("cities null") << op(fam, [](FamilyRepository &r) { return r.cities(); }) << QByteArray("null");
        QTest::newRow("barriers object") << op(sol, [](SolverRepository &r) { return r.barriers(); }) << QByteArray("{}");
        QTest::newRow("plan array") << op(sol, [](SolverRepository &r) { return r.solve({}, QString()); }) << QByteArray("[]");
        QTest::newRow("calculation array")
            << op(sol, [](SolverRepository &r) { return r.calculate({}); }) << QByteArray("[1]");
        // The sample is complete but for this one key, so the refusal can come only from its
        // absence.
        QTest::newRow("calculation without lines")
            << op(sol, [](SolverRepository &r) { return r.calculate({}); }) << withoutKey(samples::calculationResult(), "lines");
        QTest::newRow("services object")
            << op(svc, [](ServicesRepository &r) { return r.services({std::nullopt, 1, std::nullopt}); }) << QByteArray("{}");
        QTest::newRow("benefits null")
            << op(svc, [](ServicesRepository &r) { return r.benefits({std::nullopt, false}); }) << QByteArray("null");
        QTest::newRow("market object") << op(con, [](ContentRepository &r) { return r.market({}); }) << QByteArray("{}");
        // The outer shape is right here; it is the element that fails, as text where an object is
        // expected.
        QTest::newRow("stories list of text")
            << op(con, [](ContentRepository &r) { return r.stories(std::nullopt); }) << QByteArray(R"(["a"])");
        QTest::newRow("offers object")
            << op(con, [](ContentRepository &r) { return r.clubOffers(std::nullopt); }) << QByteArray("{}");
        QTest::newRow("club card array") << op(con, [](ContentRepository &r) { return r.clubCard(); }) << QByteArray("[]");
        QTest::newRow("club card without level")
            << op(con, [](ContentRepository &r) { return r.clubCard(); }) << withoutKey(samples::clubCard(), "level");
        // Valid JSON of the wrong type, so the refusal comes from reading the model and not from
        // parsing the text.
        QTest::newRow("journey text") << op(con, [](ContentRepository &r) { return r.journey(); }) << QByteArray("\"x\"");
        QTest::newRow("journey without stages")
            << op(con, [](ContentRepository &r) { return r.journey(); }) << withoutKey(samples::journey(), "stages");
        QTest::newRow("stage without checklist")
            << op(con, [](ContentRepository &r) { return r.journeyStage(QStringLiteral("birth")); })
            << withoutKey(samples::journeyStage(), "checklist");
        QTest::newRow("stage array")
            << op(con, [](ContentRepository &r) { return r.journeyStage(QStringLiteral("birth")); }) << QByteArray("[]");
        QTest::newRow("articles object")
            << op(con, [](ContentRepository &r) { return r.articles(QStringLiteral("finance")); }) << QByteArray("{}");
    }

    // Shares the op() wrapper with request(), but expects the operation to throw.
    void refusedReply()
    {
        QFETCH(Operation, operation);
        QFETCH(QByteArray, reply);
        // The status stays 200, so the failure can only come from the content of the reply.
        _served->service.enqueue(ScriptedReply::json(200, reply));
        // The type matters: a RequestFailure, as thrown for an error status, would not pass here.
        QVERIFY_THROWS_EXCEPTION(DecodeError, operation(_served->context.container()));
    }

    // Looks at what the operations return, which request() leaves aside.
    void decodedResults()
    {
        auto &c = _served->context.container();
        Json cities = Json::array({samples::city(4, "شیراز"), samples::city(1, "تهران")});
        _served->service.enqueue(ScriptedReply::json(200, QByteArray::fromStdString(cities.dump())));
        // The cities keep the order of the reply: id 4 comes first and id 1 second, so sorting
        // them by id would fail here.
        const auto list = await(c.read(familyRepositoryProvider)->cities());
        QCOMPARE(list.size(), 2u);
        QCOMPARE(list[0].name(), QStringLiteral("شیراز"));
        QCOMPARE(list[1].id(), std::int64_t{1});

        _served->service.enqueue(ScriptedReply::json(200, QByteArray::fromStdString(samples::profile().dump())));
        const auto saved = await(c.read(familyRepositoryProvider)->saveFamily(FamilyProfile::starting()));
        // The profile sent was the starting one, while the result must equal the sample in the
        // reply: the caller gets the service's version, not its own copy.
        QCOMPARE(saved, FamilyProfile::fromJson(samples::profile()));
    }

    // An error status ends in RequestFailure, apart from the DecodeError of a bad reply, so
    // callers can tell the two cases apart.
    void failuresReachTheCaller()
    {
        // The reply is queued first because the next request takes it. The task is awaited inside
        // the macro below, since its exception comes out at the await.
        _served->service.enqueue(ScriptedReply::json(500, R"({"detail": "x"})"));
        QVERIFY_THROWS_EXCEPTION(RequestFailure,
                                 await(_served->context.container().read(contentRepositoryProvider)->likeStory(1)));
    }

private:
    // Empty outside a running test; init() fills it and cleanup() clears it, so the tables must
    // not touch it.
    std::unique_ptr<ServedContext> _served;
};

} // namespace nestara::test

// Nothing here opens a window. The runner creates a QCoreApplication, whose event loop carries the
// requests and the waiting tasks.
QTEST_GUILESS_MAIN(nestara::test::DataWireTest)
#include "test_data_wire.moc"
