// What one signed-in family can make the service do for everyone: how long a list reply grows,
// whatever others added.

#include "tests/server/server_harness.h"

#include "server/domain/list_bounds.h"
#include "server/seed/seed_catalogue.h"
#include "server/storage/open_store.h"

#include <QtTest>

#include <functional>

using AddItem = std::function<void(nestara::server::Store &, nestara::server::Id user, int n)>;
Q_DECLARE_METATYPE(AddItem)

namespace nestara::test {

namespace {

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

void addApprovedStory(server::Store &store, server::Id user, int n)
{
    const server::Id id = store.submitStory(user, server::StoryDraft{"خانواده", "housing", "خانه " + std::to_string(n), "متن"});
    store.reviewStory(id, server::Store::StoryDecision::Approve);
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
        ApiSession flooder(server.port());
        ApiSession family(server.port());
        QVERIFY(!flooder.login("09120000001").is_null());
        QVERIFY(!family.login("09120000002").is_null());
        const server::Id flooderId = flooder.get("/me").body["id"].get<server::Id>();
        {
            const auto store = server::openStore(server.databasePath().toStdString(), server::seed::catalogue(), {});
            for (int n = 0; n < bound + 20; ++n)
                add(*store, flooderId, n);
        }
        const HttpReply reply = family.get(path.toStdString());
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body.size(), static_cast<std::size_t>(bound));
        // The newest first, so what was added last is seen and the oldest fall off.
        const std::string newest = std::to_string(bound + 19);
        QVERIFY2(reply.body[0]["title"].get<std::string>().ends_with(newest), reply.body[0].dump().c_str());
        for (std::size_t i = 1; i < reply.body.size(); ++i)
            QVERIFY(reply.body[i - 1]["id"].get<long long>() > reply.body[i]["id"].get<long long>());
    }
};

} // namespace nestara::test

QTEST_GUILESS_MAIN(nestara::test::ServerLimitsTest)
#include "test_server_limits.moc"
