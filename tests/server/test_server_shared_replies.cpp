// Replies the service computes once and gives to every family (the directory) against everything
// that must still hold: the caller's session checked on every request, a write from any process
// seen by the next request, and nothing of one family ever given to another.

#include "tests/server/server_harness.h"
#include "tests/server/story_review_tool.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QtTest>

#include <string>

namespace nestara::test {

namespace {

// A write made by another process than the service, as an operator's tool would make it.
bool writeFromOutside(const QString &database, const std::string &sql)
{
    // The argument is a connection string for PostgreSQL and a file path for SQLite. Either way
    // the write goes through a connection of its own, without the service being told.
    if (testingPostgres()) {
        PGconn *connection = PQconnectdb(database.toStdString().c_str());
        bool done = PQstatus(connection) == CONNECTION_OK;
        if (done) {
            PGresult *result = PQexec(connection, sql.c_str());
            // An UPDATE without RETURNING gives back no rows, so its success is COMMAND_OK and not
            // TUPLES_OK.
            done = PQresultStatus(result) == PGRES_COMMAND_OK;
            PQclear(result);
        }
        // libpq gives a connection object even when connecting failed, and it has to be released
        // on both paths.
        PQfinish(connection);
        return done;
    }
    sqlite3 *db = nullptr;
    // Without SQLITE_OPEN_CREATE a wrong path is an error instead of a new, empty database.
    bool done = sqlite3_open_v2(database.toStdString().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    if (done) {
        // The service has the same file open and may hold a lock, so the write waits up to five
        // seconds before it fails.
        sqlite3_busy_timeout(db, 5000);
        // A statement that runs but changes no row counts as a failure: the test would otherwise
        // wait for a change that never took place.
        done = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK && sqlite3_changes(db) > 0;
    }
    // A failed open can leave a handle as well, so it is closed in either case; closing null does
    // nothing.
    sqlite3_close(db);
    return done;
}

// The directory routes, each asked twice first so that its reply is kept.
void addDirectoryRows()
{
    QTest::addColumn<QString>("path");
    for (const char *path : {"/services?city_id=1", "/cities", "/solver/barriers", "/club/offers",
                             "/articles?section=finance"})
        QTest::newRow(path) << QString::fromLatin1(path);
}

} // namespace

class ServerSharedRepliesTest : public QObject {
    Q_OBJECT

private slots:
    // One server process serves all the tests of this class, so what a row writes is still there
    // for the next; the tests therefore use phones of their own.
    void initTestCase() { QVERIFY2(_server.start(), qPrintable(_server.lastError())); }

    void aRevokedSessionIsRefusedAtOnce_data() { addDirectoryRows(); }

    void aRevokedSessionIsRefusedAtOnce()
    {
        QFETCH(QString, path);
        const std::string phone = "0912300" + std::to_string(1000 + QTest::currentDataTag()[0]);
        ApiSession family(_server.port());
        QVERIFY(!family.login(phone).is_null());
        QCOMPARE(family.get(path.toStdString()).status, 200);
        // The second request can be answered from the kept reply, so the refusal below is checked
        // while such a reply exists.
        QCOMPARE(family.get(path.toStdString()).status, 200);

        // The revocation is run as a separate command on the server's database, so the server can
        // learn of it only by looking at the session again.
        const ToolRun revoked = runServerCommand(
            {"sessions", "revoke", "--phone", QString::fromStdString(phone), "--db", _server.databasePath()});
        QCOMPARE(revoked.exitCode, 0);
        // The reply may still be good for other families; this caller must get 401 all the same.
        QCOMPARE(family.get(path.toStdString()).status, 401);
    }

    void onlyAKnownSessionGetsAKeptReply_data()
    {
        QTest::addColumn<QString>("authorization");
        QTest::newRow("none") << QString();
        // A well-formed header whose token was never given out by a login.
        QTest::newRow("unknown token") << QStringLiteral("Bearer ") + QString(64, QLatin1Char('a'));
        QTest::newRow("other scheme") << QStringLiteral("Basic YTpi");
        QTest::newRow("empty token") << QStringLiteral("Bearer    ");
    }

    void onlyAKnownSessionGetsAKeptReply()
    {
        ApiSession family(_server.port());
        QVERIFY(!family.login("09123002001").is_null());
        // A signed-in family asks first, so that a reply is ready to be given when the request
        // without a valid session arrives.
        QCOMPARE(family.get("/services?city_id=1").status, 200);
        QCOMPARE(family.get("/services?city_id=1").status, 200);

        QFETCH(QString, authorization);
        // Written by hand so that the Authorization field goes out exactly as the row has it, odd
        // spacing included.
        std::string request = "GET /api/v1/services?city_id=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
        // The row "none" sends no such field at all, which is not the same as sending an empty
        // one.
        if (!authorization.isEmpty())
            request += "Authorization: " + authorization.toStdString() + "\r\n";
        QCOMPARE(statusOf(rawExchange(_server.port(), request + "\r\n")), 401);
    }

    void aWriteFromAnotherProcessIsSeenAtOnce_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("change");
        // Each change touches rows that its path returns, here those of city 1, and adds a suffix
        // with ||, which both databases understand.
        QTest::newRow("services") << "/services?city_id=1" << "UPDATE centers SET name = name || ' نو' WHERE city_id = 1";
        QTest::newRow("cities") << "/cities" << "UPDATE cities SET name = name || ' نو' WHERE id = 1";
        QTest::newRow("barriers") << "/solver/barriers" << "UPDATE barriers SET title = title || ' نو'";
        QTest::newRow("club offers") << "/club/offers" << "UPDATE club_offers SET title = title || ' نو'";
        QTest::newRow("articles") << "/articles?section=finance"
                                  << "UPDATE articles SET title = title || ' نو' WHERE section = 'finance'";
    }

    void aWriteFromAnotherProcessIsSeenAtOnce()
    {
        QFETCH(QString, path);
        QFETCH(QString, change);
        ApiSession family(_server.port());
        QVERIFY(!family.login("09123003001").is_null());
        const HttpReply before = family.get(path.toStdString());
        QCOMPARE(before.status, 200);
        // Two equal replies show that the body is stable by itself, so a difference after the
        // write comes from the write.
        QCOMPARE(family.get(path.toStdString()).body, before.body);

        QVERIFY(writeFromOutside(_server.databasePath(), change.toStdString()));
        const HttpReply after = family.get(path.toStdString());
        QCOMPARE(after.status, 200);
        // The suffix is looked for as well, but its letters may also occur in other words, so the
        // body must differ from the first one too.
        QVERIFY(after.body != before.body);
        // dump() leaves Persian letters as UTF-8 unless told to escape them, so the suffix can be
        // found as it is written here.
        QVERIFY(after.body.dump().find("نو") != std::string::npos);
    }

    void privateRepliesAreNeverShared_data()
    {
        QTest::addColumn<QString>("path");
        // The replies that carry the family's own data.
        for (const char *path : {"/me", "/me/family", "/club/card", "/journey"})
            QTest::newRow(path) << QString::fromLatin1(path);
    }

    void privateRepliesAreNeverShared()
    {
        QFETCH(QString, path);
        ApiSession first(_server.port());
        ApiSession second(_server.port());
        QVERIFY(!first.login("09123004001").is_null());
        QVERIFY(!second.login("09123004002").is_null());
        Json profile = sampleProfile(1);
        // The first family gets a name and a profile that the second does not have, so their
        // replies have something to differ in. Each row repeats the same writes, which leaves the
        // same data behind.
        profile["stage"] = "infant";
        profile["children_count"] = 3;
        QCOMPARE(first.put("/me/family", profile).status, 200);
        QCOMPARE(first.patch("/me", Json{{"name", "نسرین"}}).status, 200);
        // Each asked twice, in turns, so a reply kept for one would reach the other.
        const HttpReply firstReply = first.get(path.toStdString());
        QCOMPARE(first.get(path.toStdString()).body, firstReply.body);
        const HttpReply secondReply = second.get(path.toStdString());
        QCOMPARE(second.get(path.toStdString()).body, secondReply.body);
        QCOMPARE(firstReply.status, 200);
        QCOMPARE(secondReply.status, 200);
        // Equal bodies here would mean that one family was given the other's reply; the two checks
        // for 200 rule out a pair of errors that merely differ.
        QVERIFY(firstReply.body != secondReply.body);
    }

private:
    ServerProcess _server;
};

} // namespace nestara::test

QTEST_GUILESS_MAIN(nestara::test::ServerSharedRepliesTest)
#include "test_server_shared_replies.moc"
