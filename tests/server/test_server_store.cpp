// The SQLite store and the sign-in throttle inside one process: what the database file does over
// time, which indexes the list queries use, and the throttle's window.

#include "server/api/sign_in_throttle.h"
#include "server/seed/seed_catalogue.h"
#include "server/storage/sqlite_db.h"
#include "server/storage/sqlite_queries.h"
#include "server/storage/sqlite_store.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <variant>

namespace nestara::test {

using namespace nestara::server;
using namespace std::chrono_literals;

namespace {

std::string queryPlan(const Database &db, const FilteredQuery &query)
{
    auto explain = db.prepare("EXPLAIN QUERY PLAN " + query.sql);
    int index = 0;
    for (const auto &value : query.values)
        std::visit([&](const auto &v) { explain.bind(++index, v); }, value);
    std::string plan;
    while (explain.step())
        plan += explain.text(3) + "\n";
    return plan;
}

// Takes a database back to before the moderation and directory steps (schema version 8): the
// stories' state as it was, a column of three values with its index, and centres without keys.
constexpr const char *kBeforeModerationAndDirectory =
    "DROP TABLE reports; DROP TABLE reviewer_sessions; DROP TABLE reviewers; "
    "DROP TABLE moderation_log; DROP INDEX stories_by_state; DROP INDEX stories_by_user; "
    "DROP INDEX market_by_user; ALTER TABLE stories ADD COLUMN status TEXT NOT NULL "
    "DEFAULT 'pending' CHECK (status IN ('pending', 'approved', 'rejected')); "
    "UPDATE stories SET status = state; ALTER TABLE stories DROP COLUMN state; "
    "ALTER TABLE stories DROP COLUMN reason; ALTER TABLE market_items DROP COLUMN state; "
    "ALTER TABLE market_items DROP COLUMN reason; "
    "CREATE INDEX stories_by_status ON stories(status, topic, id); "
    "DROP TABLE center_sources; PRAGMA user_version = 8;";

} // namespace

class ServerStoreTest : public QObject {
    Q_OBJECT

private slots:
    void writeAheadLogStaysBoundedUnderSignIns()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("nestara.db"));
        SqliteStore store(path.toStdString(), seed::catalogue());
        constexpr int kSignIns = 3000;
        for (int i = 0; i < kSignIns; ++i) {
            const std::string phone = "0912" + std::to_string(1000000 + i);
            store.signIn(phone, "hash-" + std::to_string(i), "123456");
        }
        // Checkpoints reuse the log from its start every thousand pages or so (about 4 MiB); a
        // log that never checkpoints holds every sign-in, some 15 KB each.
        const qint64 walSize = QFileInfo(path + QStringLiteral("-wal")).size();
        QVERIFY2(walSize < 8 * 1024 * 1024, qPrintable(QString::number(walSize)));
    }

    void listQueriesUseTheirIndexes_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<QString>("index");
        QTest::newRow("services of a city") << 0 << "centers_by_city";
        QTest::newRow("services of a city and category") << 1 << "centers_by_city";
        QTest::newRow("market of a city") << 2 << "market_by_city";
        QTest::newRow("stories") << 3 << "stories_by_state";
        QTest::newRow("stories of a topic") << 4 << "stories_by_state";
    }

    void listQueriesUseTheirIndexes()
    {
        QFETCH(int, list);
        QFETCH(QString, index);
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("nestara.db")).toStdString();
        { SqliteStore store(path, seed::catalogue()); }
        const Database db(path);
        const FilteredQuery queries[] = {
            centersQuery(CenterQuery{1, {}, std::nullopt}),
            centersQuery(CenterQuery{1, {"health", "education"}, 3}),
            marketQuery(MarketQuery{1, std::nullopt, std::string("sell")}),
            storiesQuery(std::nullopt),
            storiesQuery(std::string("economy")),
        };
        const std::string plan = queryPlan(db, queries[list]);
        QVERIFY2(plan.find(index.toStdString()) != std::string::npos, plan.c_str());
    }

    void idleSessionsEndAndRevocationEndsAllOfAFamily()
    {
        QTemporaryDir dir;
        std::int64_t now = 1'800'000'000;
        SqliteStore store(dir.filePath(QStringLiteral("nestara.db")).toStdString(), seed::catalogue(),
                          StoreSettings{2, 1s, [&now] { return now; }});
        store.signIn("09120000001", "first", "111111");
        store.signIn("09120000001", "second", "111111");
        store.signIn("09120000002", "other", "222222");
        QVERIFY(store.userByTokenHash("first"));
        QCOMPARE(store.revokeSessions("09120000001"), 2);
        QVERIFY(!store.userByTokenHash("first") && !store.userByTokenHash("second"));
        QVERIFY(store.userByTokenHash("other"));
        now += 2; // idle for longer than the limit
        QVERIFY(!store.userByTokenHash("other"));
        QVERIFY(store.healthy());
    }

    // A session ends a fixed time after its sign-in however often it is used, also when it is
    // known from memory; a new sign-in starts a new one.
    void sessionsEndAfterTheirLifetime_data()
    {
        QTest::addColumn<int>("usedAfter"); // seconds after the sign-in
        QTest::addColumn<bool>("valid");
        QTest::newRow("just signed in") << 0 << true;
        QTest::newRow("near the end") << 99 << true;
        QTest::newRow("at the end") << 100 << false;
        QTest::newRow("long after") << 1000 << false;
    }

    void sessionsEndAfterTheirLifetime()
    {
        QFETCH(int, usedAfter);
        QFETCH(bool, valid);
        QTemporaryDir dir;
        std::int64_t now = 1'800'000'000;
        StoreSettings settings{2, 24h * 10, [&now] { return now; }};
        settings.sessionLifetime = 100s;
        SqliteStore store(dir.filePath(QStringLiteral("nestara.db")).toStdString(), seed::catalogue(), settings);
        store.signIn("09120000001", "token", "111111");
        // Used every few seconds, so it never idles.
        for (int at = 0; at < usedAfter; at += 30) {
            now = 1'800'000'000 + at;
            store.userByTokenHash("token");
        }
        now = 1'800'000'000 + usedAfter;
        QCOMPARE(store.userByTokenHash("token").has_value(), valid);
        const auto generation = store.dataGeneration(Wait::Yes);
        QVERIFY(generation);
        // What an earlier read left in memory ends with the session.
        if (!valid)
            QVERIFY(!store.knownSession("token", *generation));
        store.signIn("09120000001", "again", "111111");
        QVERIFY(store.userByTokenHash("again"));
    }

    // A database an earlier release wrote (schema version 3, without sign-in attempts, codes, the
    // families' counted actions, the health probe's row, the sessions' start, moderation or the centres' keys) is
    // brought up to date with its data kept; one written by a newer release is refused.
    void migratesAnOlderDatabaseAndRefusesANewerOne()
    {
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("nestara.db")).toStdString();
        {
            SqliteStore store(path, seed::catalogue());
            store.signIn("09120000001", "token", "111111");
        }
        {
            const Database db(path);
            db.executeScript(kBeforeModerationAndDirectory);
            db.executeScript("DROP TABLE sign_in_attempts; DROP TABLE sign_in_codes; DROP TABLE sign_in_code_sends; "
                             "DROP TABLE sign_in_code_failures; DROP TABLE server_secrets; DROP TABLE family_actions; "
                             "DROP TABLE health_probe; ALTER TABLE sessions DROP COLUMN started_at; "
                             "PRAGMA user_version = 3;");
        }
        {
            SqliteStore store(path, seed::catalogue());
            QVERIFY(store.userByTokenHash("token"));
            QVERIFY(!store.admitSignIn("09120000001", "10.0.0.1", SignInQuota{}, 1'000'000));
            QVERIFY(!store.issueSignInCode("09120000001", "10.0.0.1", "hash", SignInCodeRules{}, 1'000'000));
            QCOMPARE(store.cities().size(), seed::catalogue().cities.size());
            // Approved stories stay listed, listings published.
            QCOMPARE(store.approvedStories(std::nullopt).size(), seed::catalogue().stories.size());
            QCOMPARE(store.marketItems(MarketQuery{}).size(), seed::catalogue().marketItems.size());
            // Every centre is kept and has its keys.
            QCOMPARE(store.directory().size(), seed::catalogue().directory.size());
        }
        {
            const Database db(path);
            db.executeScript("PRAGMA user_version = 99;");
        }
        QVERIFY_THROWS_EXCEPTION(std::exception, SqliteStore(path, seed::catalogue()));
    }

    void centresOfAnOlderDatabaseGetTheKeysOfTheShippedDirectory()
    {
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("nestara.db")).toStdString();
        std::vector<DirectoryEntry> fresh;
        {
            SqliteStore store(path, seed::catalogue());
            fresh = store.directory();
        }
        QCOMPARE(fresh.size(), seed::catalogue().directory.size());
        {
            // As the database was before the moderation and directory steps: the same centres, no keys.
            const Database db(path);
            db.executeScript(kBeforeModerationAndDirectory);
            db.executeScript("UPDATE centers SET name = name || ' قدیم' WHERE id = 5;");
        }
        SqliteStore store(path, seed::catalogue());
        QCOMPARE(store.approvedStories(std::nullopt).size(), seed::catalogue().stories.size());
        const std::vector<DirectoryEntry> upgraded = store.directory();
        QCOMPARE(upgraded.size(), fresh.size());
        for (std::size_t i = 0; i < fresh.size(); ++i) {
            QCOMPARE(upgraded[i].center.id, fresh[i].center.id);
            QCOMPARE(upgraded[i].keys.serviceAtLocation, fresh[i].keys.serviceAtLocation);
            QCOMPARE(upgraded[i].keys.service, fresh[i].keys.service);
            QCOMPARE(upgraded[i].keys.location, fresh[i].keys.location);
        }
        // Its own centres stay as they were: the shipped directory is not loaded over them.
        QVERIFY(upgraded[4].center.name.ends_with(" قدیم"));
    }

    void throttleCountsPerPhoneFromAnAddressAndPerAddressOverItsWindow()
    {
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("nestara.db")).toStdString();
        const SignInLimits limits{SignInQuota{2, 3, 60s}};
        const std::int64_t t0 = 1'000'000;
        {
            SqliteStore store(path, seed::catalogue(), StoreSettings{2});
            const SignInThrottle throttle(store, limits);
            QVERIFY(!throttle.admit("09120000001", "10.0.0.1", t0));
            QVERIFY(!throttle.admit("09120000001", "10.0.0.1", t0 + 10));
            const auto wait = throttle.admit("09120000001", "10.0.0.1", t0 + 20);
            QVERIFY(wait);
            QCOMPARE(wait->count(), 40); // until the first attempt leaves the window
            // The same phone from another address: a stranger elsewhere does not lock the family out.
            QVERIFY(!throttle.admit("09120000001", "10.0.0.2", t0 + 20));
        }
        // Another process on the same database (or this one restarted) counts the same attempts.
        SqliteStore store(path, seed::catalogue(), StoreSettings{2});
        const SignInThrottle throttle(store, limits);
        QVERIFY(throttle.admit("09120000001", "10.0.0.1", t0 + 30));
        QVERIFY(!throttle.admit("09120000001", "10.0.0.1", t0 + 60));

        QVERIFY(!throttle.admit("09120000002", "10.0.0.9", t0));
        QVERIFY(!throttle.admit("09120000003", "10.0.0.9", t0));
        QVERIFY(!throttle.admit("09120000004", "10.0.0.9", t0));
        QVERIFY(throttle.admit("09120000005", "10.0.0.9", t0 + 1));
        // A refused attempt is not counted against the phone.
        QVERIFY(!throttle.admit("09120000005", "10.0.0.8", t0 + 2));
    }
};

} // namespace nestara::test

QTEST_GUILESS_MAIN(nestara::test::ServerStoreTest)
#include "test_server_store.moc"
