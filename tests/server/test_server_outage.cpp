// A PostgreSQL outage under a running service, on a cluster of this test's own: while the database
// does not answer, requests are told to try again (503 with Retry-After) rather than that the
// server failed; once it is back, the very next request is answered, not failed on a dead
// pooled connection.

#include "tests/server/http_client.h"
#include "tests/server/server_harness.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

namespace nestara::test {

namespace {

bool runCluster(const QString &action, const QString &state)
{
    QProcess script;
    script.start(QStringLiteral("bash"), {QStringLiteral(NESTARA_PG_CLUSTER_SCRIPT), action, state});
    return script.waitForFinished(120000) && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
}

} // namespace

class ServerOutageTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        _state = _dir.filePath(QStringLiteral("cluster.url"));
        QVERIFY2(runCluster(QStringLiteral("start"), _state), "the test cluster did not start");
        qputenv("NESTARA_TEST_PG_STATE", _state.toUtf8());
    }

    void cleanupTestCase() { runCluster(QStringLiteral("stop"), _state); }

    void anOutageIsUnavailableAndTheReturnIsSeenAtOnce()
    {
        ServerProcess server;
        QVERIFY2(server.start({"--db-connections", "4"}), qPrintable(server.lastError()));
        ApiSession family(server.port());
        QVERIFY(!family.login("09126660001").is_null());
        // Every pooled connection in use once, so that all of them meet the outage.
        std::vector<std::thread> together;
        for (int i = 0; i < 4; ++i)
            together.emplace_back([&family] { family.get("/me"); });
        for (std::thread &thread : together)
            thread.join();

        QVERIFY(runCluster(QStringLiteral("pause"), _state));
        for (const char *path : {"/me", "/cities"}) {
            const ClientReply down = httpRequest(server.port(), "GET", std::string("/api/v1") + path,
                                                 {{"Authorization", "Bearer " + *family.token()}});
            QCOMPARE(down.status, 503);
            QVERIFY(std::atoi(down.header("Retry-After").c_str()) > 0);
            QVERIFY(isPersianText(Json::parse(down.body).value("detail", std::string())));
        }
        const ClientReply health = httpRequest(server.port(), "GET", "/healthz");
        QCOMPARE(health.status, 503);
        QVERIFY(!health.header("Retry-After").empty());

        QVERIFY(runCluster(QStringLiteral("resume"), _state));
        for (int i = 0; i < 6; ++i)
            QCOMPARE(family.get("/me").status, 200);
        QCOMPARE(httpRequest(server.port(), "GET", "/healthz").status, 200);
    }

private:
    QTemporaryDir _dir;
    QString _state;
};

} // namespace nestara::test

QTEST_GUILESS_MAIN(nestara::test::ServerOutageTest)
#include "test_server_outage.moc"
