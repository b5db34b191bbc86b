// The router inside one process: what reaches the operator's log when a handler fails, and how a
// database that does not answer is told to the client.

#include "server/api/client_address.h"
#include "server/api/request_log.h"
#include "server/api/router.h"
#include "server/api/tokens.h"
#include "server/seed/seed_catalogue.h"
#include "server/storage/sqlite_store.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sstream>

namespace nestara::test {

using namespace nestara::server;

namespace {

// A router over a real store, with its log in memory.
class RoutedStore {
public:
    RoutedStore()
        : _store(_dir.filePath(QStringLiteral("nestara.db")).toStdString(), seed::catalogue()), _log(_logText),
          _router(_store, _log)
    {
    }

    Router &router() { return _router; }
    Store &store() { return _store; }
    // The log may still hold lines in its buffer, so they are pushed into the string stream before
    // it is read.
    std::string logText()
    {
        _log.flush();
        return _logText.str();
    }

private:
    // The order of these members matters. The directory must exist before the store opens its file
    // there and must outlive it, the stream must exist before the log that writes to it, and the
    // router comes last because it is built on the store and the log.
    QTemporaryDir _dir;
    SqliteStore _store;
    std::ostringstream _logText;
    RequestLog _log;
    Router _router;
};

// Puts a phone in the query, a token in the headers and the caller's text in the body, so a test
// can look for each of them in the log. The same phone and token serve as a signed-in caller once
// the store knows them.
HttpRequest post(const std::string &path, const std::string &body)
{
    HttpRequest request;
    request.method = "POST";
    request.path = path;
    request.query = {{"phone", "09120000000"}};
    request.headers.add("Authorization", "Bearer secret-token-value");
    request.body = body;
    return request;
}

// Compares names exactly, case included, and gives an empty string when the header is absent.
std::string header(const HttpResponse &response, const std::string &name)
{
    for (const auto &[key, value] : response.headers) {
        if (key == name)
            return value;
    }
    return {};
}

} // namespace

class ServerRouterTest : public QObject {
    Q_OBJECT

private slots:
    // Behind a balancer on this machine, only its own (loopback) connection may name the client,
    // and only by an IP address; anything else counts the connection's own address.
    void theCountedAddress_data()
    {
        QTest::addColumn<bool>("behindProxy");
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QStringList>("forwarded"); // one X-Forwarded-For field each
        QTest::addColumn<QString>("counted");
        QTest::newRow("no proxy") << false << "127.0.0.1" << QStringList{"1.2.3.4"} << "127.0.0.1";
        QTest::newRow("the balancer's address") << true << "127.0.0.1" << QStringList{"1.2.3.4"} << "1.2.3.4";
        // Only the last entry counts, the one nearest to the balancer; what stands before it may
        // have been sent by the client itself.
        QTest::newRow("the last of several") << true << "127.0.0.1" << QStringList{"9.9.9.9, 1.2.3.4"} << "1.2.3.4";
        QTest::newRow("junk") << true << "127.0.0.1" << QStringList{"junkjunk"} << "127.0.0.1";
        // A last entry that is no address does not fall back to the one before it: the
        // connection's own address is counted.
        QTest::newRow("junk last") << true << "127.0.0.1" << QStringList{"1.2.3.4, junk"} << "127.0.0.1";
        QTest::newRow("empty") << true << "127.0.0.1" << QStringList{""} << "127.0.0.1";
        QTest::newRow("with a port") << true << "127.0.0.1" << QStringList{"1.2.3.4:80"} << "127.0.0.1";
        QTest::newRow("none") << true << "127.0.0.1" << QStringList{} << "127.0.0.1";
        // With two separate fields neither is believed, although each holds a valid address.
        QTest::newRow("two fields") << true << "127.0.0.1" << QStringList{"1.2.3.4", "5.6.7.8"} << "127.0.0.1";
        QTest::newRow("from another computer") << true << "10.0.0.5" << QStringList{"1.2.3.4"} << "10.0.0.5";
        // A peer must be a loopback address, not merely text that begins with 127.
        QTest::newRow("a name that looks loopback") << true << "127.example" << QStringList{"1.2.3.4"} << "127.example";
        // The address is counted in its canonical form, lower case with the zeros shortened, so
        // one client written in two ways is not counted as two.
        QTest::newRow("IPv6 loopback") << true << "::1" << QStringList{"2001:DB8:0::1"} << "2001:db8::1";
        // An IPv4 loopback peer seen through an IPv6 socket still counts as loopback, and spaces
        // around the forwarded address are dropped.
        QTest::newRow("mapped loopback") << true << "::ffff:127.0.0.1" << QStringList{" 1.2.3.4 "} << "1.2.3.4";
    }

    void theCountedAddress()
    {
        QFETCH(bool, behindProxy);
        QFETCH(QString, peer);
        QFETCH(QStringList, forwarded);
        QFETCH(QString, counted);
        HttpRequest request;
        request.clientAddress = peer.toStdString();
        // An empty list adds no field at all, while a list holding one empty string adds an empty
        // field; the rows "none" and "empty" differ in this.
        for (const QString &field : forwarded)
            request.headers.add("X-Forwarded-For", field.toStdString());
        QCOMPARE(QString::fromStdString(countedClientAddress(request, behindProxy)), counted);
    }

    // A pattern's path is matched in full by its regular expression, whatever part of it is plain.
    void aPatternMatchesWhatItsExpressionMatches_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("parameter") << "/things/([0-9]{1,3})" << "/api/v1/things/12" << 200;
        // [0-9]{1,3} could match the 123 of 1234, but the 4 left over means that the path is not
        // matched in full.
        QTest::newRow("parameter out of range") << "/things/([0-9]{1,3})" << "/api/v1/things/1234" << 404;
        // The s is optional here, and in the next row may occur zero times, so "/things" is not a
        // fixed start of the pattern: a plain comparison with it would wrongly turn away /thing.
        QTest::newRow("optional last letter") << "/things?/([0-9]+)" << "/api/v1/thing/5" << 200;
        QTest::newRow("repeated last letter") << "/things*/x" << "/api/v1/thing/x" << 200;
        // The alternation splits the whole expression, so its second branch matches /other without
        // the /api/v1 that the other paths begin with. No start taken from the first branch can be
        // required of every path.
        QTest::newRow("another start") << "/things/x|/other" << "/other" << 200;
        QTest::newRow("other path") << "/things/([0-9]+)" << "/api/v1/thingz/5" << 404;
    }

    void aPatternMatchesWhatItsExpressionMatches()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, path);
        QFETCH(int, status);
        RoutedStore routed;
        // A default Reply comes out as 200, so the status alone tells whether the pattern matched.
        routed.router().add(Method::Get, pattern.toStdString(), Access::Public, [](const Call &) { return Reply{}; });
        HttpRequest request;
        request.method = "GET";
        request.path = path.toStdString();
        QCOMPARE(routed.router().route(request).status, status);
    }

    void aFailingHandlerIsLoggedWithoutTokenOrBody()
    {
        RoutedStore routed;
        routed.router().add(Method::Post, "/broken", Access::Public,
                            [](const Call &) -> Reply { throw std::runtime_error("disk quota exceeded"); });

        // The body's phone differs from the one post() puts in the query, so the checks on the log
        // can tell which of the two was written.
        const HttpResponse reply = routed.router().route(post("/api/v1/broken", R"({"phone": "09127776655"})"));
        QCOMPARE(reply.status, 500);
        QVERIFY(reply.body.find("disk quota") == std::string::npos); // the cause stays on the server

        const std::string log = routed.logText();
        // The log is searched as plain text, so these checks also rely on its JSON having no space
        // after the colon.
        QVERIFY2(log.find("\"method\":\"POST\"") != std::string::npos, log.c_str());
        QVERIFY2(log.find("\"path\":\"/api/v1/broken\"") != std::string::npos, log.c_str());
        QVERIFY2(log.find("disk quota exceeded") != std::string::npos, log.c_str());
        // The token, the body's phone and the query's phone must all be absent; the last means
        // that the path is logged without its query.
        QVERIFY2(log.find("secret-token-value") == std::string::npos, log.c_str());
        QVERIFY2(log.find("09127776655") == std::string::npos, log.c_str());
        QVERIFY2(log.find("09120000000") == std::string::npos, log.c_str());
    }

    void anUnreachableDatabaseIsAskedToBeTriedAgain()
    {
        RoutedStore routed;
        // StoreUnavailable is told apart from other exceptions: the runtime_error in the test
        // above gives 500, this one 503 with a time to try again.
        routed.router().add(Method::Post, "/down", Access::Public,
                            [](const Call &) -> Reply { throw StoreUnavailable("connection refused"); });
        const HttpResponse reply = routed.router().route(post("/api/v1/down", "{}"));
        QCOMPARE(reply.status, 503);
        // stoi throws on the empty string that header() gives for a missing field, so a reply
        // without Retry-After fails here too.
        QVERIFY(std::stoi(header(reply, "Retry-After")) > 0);
        QVERIFY(reply.body.find("connection refused") == std::string::npos);
    }

    // A reply given to every family must not be computed from the caller, even a signed-in one.
    void aSharedRouteNeverSeesTheCaller()
    {
        RoutedStore routed;
        // The handler reads the caller on purpose. Since its reply would be given to everyone, the
        // request must end in 500 rather than in a body with this family's phone.
        routed.router().add(
            Method::Get, "/shared", Access::SignedIn,
            [](const Call &call) { return Reply{200, Json(call.user().phone)}; }, Sharing::SameForEveryone);
        // The store is given the hash of the token while the request carries the token itself.
        // Both must come from the same text, or the request would be refused as not signed in and
        // never reach the handler.
        routed.store().signIn("09120000000", hashToken("secret-token-value"), "1234");
        HttpRequest request = post("/api/v1/shared", "");
        request.method = "GET";
        const HttpResponse reply = routed.router().route(request);
        QCOMPARE(reply.status, 500);
        QVERIFY(reply.body.find("09120000000") == std::string::npos);
    }

    void onlyAReadIsShared()
    {
        RoutedStore routed;
        // The mistake is caught when the route is added, before any request can reach it.
        QVERIFY_THROWS_EXCEPTION(std::logic_error,
                                 routed.router().add(
                                     Method::Post, "/shared", Access::SignedIn,
                                     [](const Call &) { return Reply{200, Json::array()}; }, Sharing::SameForEveryone));
    }

    void unknownPathsAndMethods_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("unknown path") << "GET" << "/api/v1/nowhere" << 404;
        // 405 says that the path exists under another method, where an unknown path gives 404.
        QTest::newRow("known path, other method") << "DELETE" << "/api/v1/cities" << 405;
        // No HEAD route is added; the GET route answers it.
        QTest::newRow("head of a GET route") << "HEAD" << "/api/v1/cities" << 200;
    }

    void unknownPathsAndMethods()
    {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(int, status);
        RoutedStore routed;
        routed.router().add(Method::Get, "/cities", Access::Public, [](const Call &) { return Reply{200, Json::array()}; });
        HttpRequest request;
        request.method = method.toStdString();
        request.path = path.toStdString();
        QCOMPARE(routed.router().route(request).status, status);
    }
};

} // namespace nestara::test

QTEST_GUILESS_MAIN(nestara::test::ServerRouterTest)
#include "test_server_router.moc"
