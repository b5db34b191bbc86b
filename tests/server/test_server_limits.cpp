// What one signed-in family can make the service do for everyone: how long a list reply grows,
// whatever others added.

#include "tests/server/http_client.h"
#include "tests/server/server_harness.h"

#include "server/domain/list_bounds.h"
#include "server/seed/seed_catalogue.h"
#include "server/storage/open_store.h"
#include "server/storage/sqlite_db.h"

#include <QtTest>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>
#include <map>
#include <memory>

using AddItem = std::function<void(nestara::server::Store &, nestara::server::Id user, int n)>;
// Checks that list replies stop at their bounds and that family quotas hold across server
// instances. The list tests write more rows than a reply may carry straight into the database of a
// running server, then ask for them over HTTP; the quota tests start servers with a small quota
// and look at which requests are refused. Most slots are table-driven: a _data slot fills the rows
// for the slot of the same name, and the functions in a row carry what differs. Such function
// types must be declared as metatypes, outside any namespace, before a test column can hold them.
Q_DECLARE_METATYPE(AddItem)
// One request of a kind a quota counts, by a signed-in family.
using Action = std::function<nestara::test::HttpReply(const nestara::test::ApiSession &)>;
Q_DECLARE_METATYPE(Action)

namespace nestara::test {

namespace {

// The number ends the title, and the bound test recognises the newest row by that ending.
void addListing(server::Store &store, server::Id user, int n)
{
    server::MarketItem item;
    item.cityId = 1;
    item.title = "کالسکه " + std::to_string(n);
    item.description = "";
    item.category = "stroller";
    item.condition = "good";
    item.mode = "gift";
    item.price = 0;
    item.contact = "09120000000";
    store.addMarketItem(user, item);
}

// Submits and approves in one go, so rows are added in the order of n and the highest n has the
// newest id.
void addApprovedStory(server::Store &store, server::Id user, int n)
{
    const server::Id id = store.submitStory(user, server::StoryDraft{"خانواده", "housing", "خانه " + std::to_string(n), "متن"});
    store.decide(server::Decision{server::ItemKind::Story, id, server::DecisionAction::Approve, "ok", {}});
}

HttpReply postListing(const ApiSession &family)
{
    return family.post("/market", Json{{"city_id", 1}, {"title", "تخت کودک"}, {"description", ""}, {"category", "bed"},
                                       {"condition", "good"}, {"mode", "gift"}, {"price", 0}, {"contact", "09120000000"}});
}

HttpReply postStory(const ApiSession &family)
{
    return family.post("/stories", Json{{"author_alias", ""}, {"topic", "housing"}, {"title", "خانه"}, {"body", "متن"}});
}

HttpReply askForPlan(const ApiSession &family)
{
    return family.post("/solver/solve", Json{{"message", "اجاره خانه سنگین است"}, {"barriers", Json::array()}});
}

// Takes two requests, a read to learn an id and then the like. Calling it again likes the same
// story while that one stays first, so the quota test relies on repeated likes being counted as
// requests. An empty list makes at(0) throw.
HttpReply likeFirstStory(const ApiSession &family)
{
    const Json stories = family.get("/stories").body;
    return family.post("/stories/" + std::to_string(stories.at(0)["id"].get<long long>()) + "/like");
}

// Feedback, again and again, on the one plan each family (by its token) asked for first.
Action feedbackOnOnePlan()
{
    // Shared ownership matters because the std::function is copied into the test table and out
    // again; every copy must see the same map, or a plan already asked for would be forgotten.
    auto plans = std::make_shared<std::map<std::string, std::string>>();
    return [plans](const ApiSession &family) {
        // Both sessions of a family carry one token and so reach one plan, whichever instance they
        // talk to. Another family's token gets an empty entry and then a plan of its own.
        std::string &plan = (*plans)[family.token().value_or("")];
        if (plan.empty())
            plan = std::to_string(askForPlan(family).body.at("request_id").get<long long>());
        return family.patch("/solver/requests/" + plan, Json{{"status", "found_service"}});
    };
}

} // namespace

class ServerLimitsTest : public QObject {
    Q_OBJECT

private slots:
    void listRepliesAreBoundedNewestFirst_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("bound");
        QTest::addColumn<AddItem>("add");
        // Bounds come from the server's own constants, so the test follows when they change; the
        // cast matches the int column that QFETCH reads.
        const int market = static_cast<int>(server::bounds::kMarketItems);
        const int stories = static_cast<int>(server::bounds::kStories);
        QTest::newRow("market") << QStringLiteral("/market") << market << AddItem(addListing);
        QTest::newRow("market of a city") << QStringLiteral("/market?city_id=1") << market << AddItem(addListing);
        QTest::newRow("stories") << QStringLiteral("/stories") << stories << AddItem(addApprovedStory);
        QTest::newRow("stories of a topic") << QStringLiteral("/stories?topic=housing") << stories
                                            << AddItem(addApprovedStory);
    }

    void listRepliesAreBoundedNewestFirst()
    {
        QFETCH(QString, path);
        QFETCH(int, bound);
        QFETCH(AddItem, add);
        ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.lastError()));
        // One family adds all the rows and another reads them, so the bound is tested on what
        // others wrote.
        ApiSession flooder(server.port());
        ApiSession family(server.port());
        QVERIFY(!flooder.login("09120000001").is_null());
        QVERIFY(!family.login("09120000002").is_null());
        // The direct store calls below need the numeric id, which the login by phone does not hand
        // to this code.
        const server::Id flooderId = flooder.get("/me").body["id"].get<server::Id>();
        {
            // Many families' worth, so no one family's quota stops it.
            server::StoreSettings settings;
            constexpr std::int64_t kMany = 1'000'000;
            // Initialised by position, so the values must keep the order of the FamilyQuotas
            // fields; the second is the window, the others are counts.
            settings.quotas = server::FamilyQuotas{kMany, std::chrono::hours(1), kMany, kMany, kMany, kMany, kMany, kMany};
            // Opens the same database beside the running server and closes it at the end of the
            // block, before the request is sent.
            const auto store = server::openStore(server.databasePath().toStdString(), server::seed::catalogue(), settings);
            // Writes 20 rows more than fit, numbered from 0. With a bound of 100 that is 0 to 119,
            // so the reply must hold 100 rows and begin with the title ending in 119.
            for (int n = 0; n < bound + 20; ++n)
                add(*store, flooderId, n);
        }
        const HttpReply reply = family.get(path.toStdString());
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body.size(), static_cast<std::size_t>(bound));
        // The newest first, so what was added last is seen and the oldest fall off.
        const std::string newest = std::to_string(bound + 19);
        QVERIFY2(reply.body[0]["title"].get<std::string>().ends_with(newest), reply.body[0].dump().c_str());
        // Ids must fall strictly from one row to the next, which rules out duplicates as well as a
        // wrong order.
        for (std::size_t i = 1; i < reply.body.size(); ++i)
            QVERIFY(reply.body[i - 1]["id"].get<long long>() > reply.body[i]["id"].get<long long>());
    }

    // The catalogue an operator fills: its replies are bounded too, whatever the tables hold.
    void catalogueRepliesAreBounded_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("rows");
        // Counts from 1 to 520: the row 519 still passes the condition and yields 520, which does
        // not. The test needs kCatalogue to be no more than the rows this leaves in the table.
        const QString many = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 520) ";
        // The inserts name no columns, so their values must match the table's columns in number
        // and order; adding a column to the table means changing them here. The ids run from
        // 100001 to 100520.
        QTest::newRow("services") << "/services?city_id=1"
                                  << many + "INSERT INTO centers SELECT 100000 + i, 1, 'health', 'مرکز', 'نشانی', "
                                            "'021', 35.7, 51.4, '', 2, 4.0, 1 FROM n";
        QTest::newRow("articles") << "/articles"
                                  << many + "INSERT INTO articles SELECT 100000 + i, 'finance', NULL, 'عنوان', "
                                            "'خلاصه', 'متن', 3 FROM n";
    }

    void catalogueRepliesAreBounded()
    {
        QFETCH(QString, path);
        QFETCH(QString, rows);
        if (testingPostgres())
            QSKIP("the rows are written with SQLite's own statements");
        ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.lastError()));
        ApiSession family(server.port());
        QVERIFY(!family.login("09120000001").is_null());
        // The connection is a temporary and closes at the end of this statement, before the list
        // is requested.
        server::Database(server.databasePath().toStdString()).executeScript(rows.toStdString().c_str());
        const HttpReply reply = family.get(path.toStdString());
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body.size(), server::bounds::kCatalogue);
    }

    // Each quota at 2: the third request of a family is refused with a wait no longer than the
    // window, on every instance of the database, and another family is not touched by it.
    void familyQuotasAreSharedByInstances_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<Action>("action");
        QTest::addColumn<int>("window");
        constexpr int kDay = 24 * 3600;
        // The window column is the longest wait, in seconds, that a refusal may announce: 30 days
        // here is 2,592,000, which still fits an int.
        QTest::newRow("active listings") << "--active-listings" << Action(postListing) << 30 * kDay;
        QTest::newRow("listings per day") << "--listings-per-day" << Action(postListing) << kDay;
        QTest::newRow("pending stories") << "--pending-stories" << Action(postStory) << 3600;
        QTest::newRow("stories per day") << "--stories-per-day" << Action(postStory) << kDay;
        QTest::newRow("plans per hour") << "--plans-per-hour" << Action(askForPlan) << 3600;
        QTest::newRow("likes per minute") << "--likes-per-minute" << Action(likeFirstStory) << 60;
        // Calls the factory where the other rows wrap a plain function, because this action has to
        // remember plans between calls.
        QTest::newRow("feedback per plan") << "--feedback-per-plan" << feedbackOnOnePlan() << kDay;
    }

    void familyQuotasAreSharedByInstances()
    {
        QFETCH(QString, option);
        QFETCH(Action, action);
        QFETCH(int, window);
        ServerProcess first;
        // Both processes get the same quota of 2, and the second is built from the first to work
        // on its database.
        QVERIFY2(first.start({option, "2"}), qPrintable(first.lastError()));
        ServerProcess second(first);
        QVERIFY2(second.start({option, "2"}), qPrintable(second.lastError()));
        ApiSession family(first.port());
        QVERIFY(!family.login("09120000001").is_null());
        const ApiSession sameFamilyElsewhere(second.port(), family.token());

        // One request goes to each instance, so neither has handled more than one when the quota
        // is used up. Dividing by 100 accepts 200 and 201 alike.
        QVERIFY(action(family).status / 100 == 2);
        QVERIFY(action(sameFamilyElsewhere).status / 100 == 2);
        // The third and fourth requests, one per instance, must both be refused. The cast gives
        // the two pointers one type, without which the list could not be deduced.
        for (const ApiSession *at : {static_cast<const ApiSession *>(&family), &sameFamilyElsewhere}) {
            const HttpReply refused = action(*at);
            QCOMPARE(refused.status, 429);
            QVERIFY(isPersianText(refused.body.value("detail", std::string())));
            // atoi yields 0 for text that is no number, so the check for more than 0 also refuses
            // a header without a usable value.
            const int retryAfter = std::atoi(headerValue(refused.headers, "Retry-After").c_str());
            QVERIFY2(retryAfter > 0 && retryAfter <= window, headerValue(refused.headers, "Retry-After").c_str());
        }

        // Goes to the instance that has just refused the first family, so a quota counted for all
        // families together would fail here.
        ApiSession other(first.port());
        QVERIFY(!other.login("09120000002").is_null());
        QVERIFY(action(other).status / 100 == 2);
    }

    // Many requests of one family at once, through two instances: exactly the quota is stored.
    void requestsAtOnceTakeNoMoreThanTheQuota()
    {
        ServerProcess first;
        QVERIFY2(first.start({"--listings-per-day", "3", "--threads", "8"}), qPrintable(first.lastError()));
        ServerProcess second(first);
        QVERIFY2(second.start({"--listings-per-day", "3", "--threads", "8"}), qPrintable(second.lastError()));
        ApiSession family(first.port());
        QVERIFY(!family.login("09120000001").is_null());
        std::atomic<int> stored = 0;
        std::atomic<int> refused = 0;
        std::vector<std::thread> senders;
        // 64 threads, 32 for each instance by the parity of i, compete for 3 places.
        for (int i = 0; i < 64; ++i) {
            senders.emplace_back([&, i] {
                // Each thread builds its own session from the shared token. A status other than
                // 201 or 429 adds nothing to either counter, so the totals below then fall short
                // of 64.
                const int status = postListing(ApiSession(i % 2 ? second.port() : first.port(), family.token())).status;
                (status == 201 ? stored : refused) += status == 201 || status == 429 ? 1 : 0;
            });
        }
        for (std::thread &sender : senders)
            sender.join();
        // Exactly 3 stored and 61 refused: more stored would mean that requests counted the same
        // free place twice, fewer that a place was refused while still free.
        QCOMPARE(stored.load(), 3);
        QCOMPARE(refused.load(), 61);
    }
};

} // namespace nestara::test

QTEST_GUILESS_MAIN(nestara::test::ServerLimitsTest)
#include "test_server_limits.moc"
