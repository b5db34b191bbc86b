// The router inside one process: what reaches the operator's log when a handler fails.

#include "server/api/request_log.h"
#include "server/api/router.h"
#include "server/seed/seed_catalogue.h"
#include "server/storage/sqlite_store.h"

#include <httplib.h>

#include <QTemporaryDir>
#include <QtTest>

#include <sstream>
#include <thread>

namespace nestara::test {

using namespace nestara::server;

namespace {

// A router on a real HTTP server in a thread of this process, with its log in memory.
class RoutedServer {
public:
    RoutedServer()
        : _store(_dir.filePath(QStringLiteral("nestara.db")).toStdString(), seed::catalogue()), _log(_logText),
          _router(_server, _store, _log, nullptr)
    {
    }
    ~RoutedServer()
    {
        _server.stop();
        if (_thread.joinable())
            _thread.join();
    }

    Router &router() { return _router; }

    int start()
    {
        const int port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
        return port;
    }

    std::string logText() const { return _logText.str(); }

private:
    QTemporaryDir _dir;
    SqliteStore _store;
    std::ostringstream _logText;
    RequestLog _log;
    httplib::Server _server;
    Router _router;
    std::thread _thread;
};

} // namespace

class ServerRouterTest : public QObject {
    Q_OBJECT

private slots:
    void aFailingHandlerIsLoggedWithoutTokenOrBody()
    {
        RoutedServer routed;
        routed.router().add(Method::Post, "/broken", Access::Public,
                            [](const Call &) -> Reply { throw std::runtime_error("disk quota exceeded"); });
        const int port = routed.start();

        httplib::Client client("127.0.0.1", port);
        const auto reply = client.Post("/api/v1/broken?phone=09120000000",
                                       httplib::Headers{{"Authorization", "Bearer secret-token-value"}},
                                       R"({"phone": "09127776655"})", "application/json");
        QVERIFY(reply);
        QCOMPARE(reply->status, 500);
        QVERIFY(reply->body.find("disk quota") == std::string::npos); // the cause stays on the server

        const std::string log = routed.logText();
        QVERIFY2(log.find("\"method\":\"POST\"") != std::string::npos, log.c_str());
        QVERIFY2(log.find("\"path\":\"/api/v1/broken\"") != std::string::npos, log.c_str());
        QVERIFY2(log.find("disk quota exceeded") != std::string::npos, log.c_str());
        QVERIFY2(log.find("secret-token-value") == std::string::npos, log.c_str());
        QVERIFY2(log.find("09127776655") == std::string::npos, log.c_str());
        QVERIFY2(log.find("09120000000") == std::string::npos, log.c_str());
    }
};

} // namespace nestara::test

QTEST_GUILESS_MAIN(nestara::test::ServerRouterTest)
#include "test_server_router.moc"
