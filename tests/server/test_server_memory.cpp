// What the service keeps in memory between requests, inside one process: the generation of the
// data moves on with a write from any connection and only then, one read of it serves the requests
// that arrived before it began and no later one, and a session is known only in its generation
// and while its use needs no write.

#include "server/seed/seed_catalogue.h"
#include "server/storage/session_memo.h"
#include "server/storage/sqlite_db.h"
#include "server/storage/sqlite_store.h"

#include <QTemporaryDir>
#include <QtTest>

#include <chrono>

namespace nestara::test {

using namespace nestara::server;

class ServerMemoryTest : public QObject {
    Q_OBJECT

private slots:
    void theGenerationMovesWithEveryWrite()
    {
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("nestara.db")).toStdString();
        SqliteStore store(path, seed::catalogue());
        const auto first = store.dataGeneration(Wait::Yes);
        QVERIFY(first.has_value());
        QCOMPARE(store.dataGeneration(Wait::No), first); // reads change nothing
        (void)store.cities();
        QCOMPARE(store.dataGeneration(Wait::Yes), first);

        // Another connection, as another process would write.
        Database outside(path);
        outside.executeScript("UPDATE cities SET name = name || '!' WHERE id = 1");
        const auto second = store.dataGeneration(Wait::Yes);
        QVERIFY(second.has_value());
        QVERIFY(*second > *first);

        // The store's own write, through its pool.
        store.signIn("09120000001", "token-hash", "1234");
        const auto third = store.dataGeneration(Wait::Yes);
        QVERIFY(third.has_value());
        QVERIFY(*third > *second);
    }

    void oneReadServesTheRequestsThatArrivedBeforeIt()
    {
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("nestara.db")).toStdString();
        SqliteStore store(path, seed::catalogue());
        Database outside(path);

        const auto arrived = std::chrono::steady_clock::now();
        const auto read = store.dataGeneration(Wait::Yes); // begun after `arrived`
        QVERIFY(read.has_value());
        outside.executeScript("UPDATE cities SET name = name || '!' WHERE id = 1");
        // Nothing was written before `arrived` that this read did not see.
        QCOMPARE(store.dataGenerationSince(arrived), read);

        // A request that arrived after the write is told of it, whatever was read before.
        const auto afterWrite = std::chrono::steady_clock::now();
        const auto seen = store.dataGenerationSince(afterWrite);
        QVERIFY(seen.has_value());
        QVERIFY(*seen > *read);
        QCOMPARE(store.dataGenerationSince(afterWrite), seen);
    }

    void aSessionIsKnownOnlyWhileNothingChanged_data()
    {
        QTest::addColumn<qint64>("sinceLastUse");
        QTest::addColumn<bool>("sameGeneration");
        QTest::addColumn<bool>("known");
        // Idle limit 100 s, a use recorded 25 s after the last one.
        QTest::newRow("just used") << qint64(0) << true << true;
        QTest::newRow("used before the touch is due") << qint64(24) << true << true;
        QTest::newRow("touch due") << qint64(25) << true << false;
        QTest::newRow("idle past the limit") << qint64(100) << true << false;
        QTest::newRow("written since") << qint64(0) << false << false;
    }

    void aSessionIsKnownOnlyWhileNothingChanged()
    {
        QFETCH(qint64, sinceLastUse);
        QFETCH(bool, sameGeneration);
        QFETCH(bool, known);
        SessionMemo memo(SessionRules{100, 25});
        const User user{7, "09120000007", std::nullopt, std::nullopt, "4321"};
        const std::int64_t lastUsed = 1'000'000;
        memo.remember("hash", user, lastUsed, 3);
        const auto found = memo.find("hash", sameGeneration ? 3 : 4, lastUsed + sinceLastUse);
        QCOMPARE(found.has_value(), known);
        if (found)
            QCOMPARE(found->id, user.id);
        QVERIFY(!memo.find("other hash", 3, lastUsed));
    }

    void aSessionPastItsLifetimeIsNotKnown()
    {
        SessionMemo memo(SessionRules{100, 25});
        memo.remember("hash", User{1, "09120000001", std::nullopt, std::nullopt, "1"}, 50, 5, 60);
        QVERIFY(memo.find("hash", 5, 59).has_value());
        QVERIFY(!memo.find("hash", 5, 60).has_value());
    }

    void aLateSessionDoesNotReplaceNewerOnes()
    {
        SessionMemo memo(SessionRules{100, 25});
        memo.remember("new", User{1, "09120000001", std::nullopt, std::nullopt, "1"}, 50, 5);
        // Read before a write that the memo has already seen.
        memo.remember("old", User{2, "09120000002", std::nullopt, std::nullopt, "2"}, 50, 4);
        QVERIFY(memo.find("new", 5, 50).has_value());
        QVERIFY(!memo.find("old", 4, 50).has_value());
        QVERIFY(!memo.find("old", 5, 50).has_value());
    }
};

} // namespace nestara::test

QTEST_GUILESS_MAIN(nestara::test::ServerMemoryTest)
#include "test_server_memory.moc"
