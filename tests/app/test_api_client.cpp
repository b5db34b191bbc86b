/*
 * Exercises the HTTP client against a local scripted service: what a request carries on the wire,
 * how a reply is decoded, and how a failure becomes a typed exception and then a message for the
 * user. Most tests start a FakeService, script its replies, build an ApiClient on its base URL,
 * run a request to completion and inspect the recorded requests or the exception. The client gets
 * its token from one callback and asks for a sign-out through another, so most cases need no
 * container; those about the stored token build a TestContext instead.
 */
#include "app/core/network/api_client.h"
#include "app/core/network/api_providers.h"
#include "app/core/network/error_message.h"
#include "app/core/storage/token_storage.h"
#include "app/features/auth/data/auth_controller.h"
#include "tests/support/await.h"
#include "tests/support/fake_service.h"
#include "tests/support/test_helpers.h"

#include <QTcpServer>
#include <QTest>

// Lets QVariant hold a reply, as addColumn and QFETCH need for the retry table. The macro has to
// stand at global scope.
Q_DECLARE_METATYPE(nestara::test::ScriptedReply)

using namespace nestara;
using namespace nestara::test;
using namespace std::chrono_literals;
using platform::json::Json;

namespace {

// Runs a request to completion and returns what was thrown, if anything.
std::exception_ptr failureOf(QCoro::Task<ApiResponse> task)
{
    try {
        await(std::move(task));
    } catch (...) {
        // Keeps the exception alive after the handler ends, so a test can examine it more than
        // once.
        return std::current_exception();
    }
    return nullptr;
}

// Rethrows the stored exception and catches it by type, since an exception_ptr cannot be inspected
// directly. The pointer must be non-null and hold a RequestFailure; any other type passes on to
// the calling test.
RequestFailure::Kind kindOf(const std::exception_ptr &e)
{
    try {
        std::rethrow_exception(e);
    } catch (const RequestFailure &f) {
        return f.kind();
    }
}

// Tells an undecodable body from other failures. Unlike kindOf, it turns other exceptions into
// false instead of letting them through. The pointer must not be null here either.
bool isDecodeError(const std::exception_ptr &e)
{
    try {
        std::rethrow_exception(e);
    } catch (const platform::json::DecodeError &) {
        return true;
    } catch (...) {
        return false;
    }
}

// Finds a port with no listener: listening on port 0 makes the system pick a free one, which is
// read before close, as serverPort returns 0 afterwards.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

// Each _data slot fills the table for the slot of the same name without the suffix, which Qt Test
// runs once per row. QFETCH finds a column by name, so names and types must match those given to
// addColumn.
class TestApiClient : public QObject {
    Q_OBJECT

private slots:
    void bearerHeaderOnlyWhenATokenIsStored_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("token");
        QTest::newRow("none") << false << "";
        QTest::newRow("token") << true << "t0k3n";
        // The optional holds an empty string here, which is not the same as holding nothing, so
        // the header must still be sent.
        QTest::newRow("empty token is still a stored token") << true << "";
    }

    void bearerHeaderOnlyWhenATokenIsStored()
    {
        QFETCH(bool, stored);
        QFETCH(QString, token);
        FakeService service;
        QVERIFY(service.start());
        service.route("GET", "/me", ScriptedReply::json(200, R"({"name": "x"})"));
        TestContext ctx({.baseUrl = service.baseUrl(), .token = stored ? std::optional(token) : std::nullopt});
        auto client = ctx.container().read(apiClientProvider);
        await(client->get("/me"));
        const RecordedRequest &r = service.lastRequest();
        QCOMPARE(r.headerCount("authorization"), stored ? 1 : 0);
        // An empty token makes "Bearer " and the recorded value has no trailing space, hence the
        // trimming: that row expects "Bearer", the one before it "Bearer t0k3n".
        if (stored)
            QCOMPARE(r.header("authorization"), ("Bearer " + token).toUtf8().trimmed());
    }

    // Changes the token between two requests of the same client. A client that kept the token it
    // was built with would send the second request without the header.
    void tokenIsReadForEveryRequest()
    {
        FakeService service;
        QVERIFY(service.start());
        service.route("GET", "/me", ScriptedReply::json(200, "{}"));
        TestContext ctx({.baseUrl = service.baseUrl()});
        auto client = ctx.container().read(apiClientProvider);
        await(client->get("/me"));
        await(ctx.container().read(tokenStorageProvider)->write("later"));
        await(client->get("/me"));
        QVERIFY(!service.requests().at(0).hasHeader("authorization"));
        QCOMPARE(service.requests().at(1).header("authorization"), QByteArray("Bearer later"));
    }

    void requestsCarryExactPathQueryAndJsonBody()
    {
        FakeService service;
        QVERIFY(service.start());
        service.setFallback(ScriptedReply::json(200, "{}"));
        ApiClient client(service.baseUrl(), [] { return std::nullopt; }, [] {});
        QUrlQuery query;
        query.addQueryItem("city_id", "3");
        query.addQueryItem("mode", "gift");
        await(client.get("/market", query));
        await(client.get("/market"));
        Json body = Json::object();
        body["name"] = "مریم";
        body["count"] = 2;
        await(client.patch("/me", body));
        await(client.post("/stories/42/like"));

        const auto &r = service.requests();
        QCOMPARE(r[0].method, QByteArray("GET"));
        QCOMPARE(r[0].path, QString("/api/v1/market"));
        QCOMPARE(r[0].rawQuery, QString("city_id=3&mode=gift"));
        QVERIFY(!r[1].hasQuery);
        QCOMPARE(r[2].method, QByteArray("PATCH"));
        QCOMPARE(r[2].body, QString(R"({"name":"مریم","count":2})").toUtf8());
        QVERIFY(r[2].header("content-type").startsWith("application/json"));
        QCOMPARE(r[3].method, QByteArray("POST"));
        QCOMPARE(r[3].apiPath(), QString("/stories/42/like"));
        QVERIFY(r[3].body.isEmpty());
        QVERIFY(!r[3].hasHeader("content-type"));
    }

    // Without a length the service waits for a body that never comes.
    void aBodilessWriteSaysItsBodyIsEmpty_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::newRow("POST") << QByteArray("POST");
        QTest::newRow("PATCH") << QByteArray("PATCH");
        QTest::newRow("PUT") << QByteArray("PUT");
    }

    // Uses send, which takes the method as bytes, with an empty query and no body. The GET that
    // follows shows that the zero length is not added to every request.
    void aBodilessWriteSaysItsBodyIsEmpty()
    {
        QFETCH(QByteArray, method);
        FakeService service;
        QVERIFY(service.start());
        service.setFallback(ScriptedReply::json(200, "{}"));
        ApiClient client(service.baseUrl(), [] { return std::nullopt; }, [] {});
        await(client.send(method, "/stories/42/like", {}, std::nullopt));
        await(client.get("/stories"));

        const auto &r = service.requests();
        QCOMPARE(r[0].method, method);
        QCOMPARE(r[0].headerCount("content-length"), 1);
        QCOMPARE(r[0].header("content-length"), QByteArray("0"));
        QVERIFY(r[0].body.isEmpty());
        QVERIFY(!r[0].hasHeader("content-type"));
        QVERIFY(!r[1].hasHeader("content-length")); // a GET has no body to speak of
    }

    // Covers what a 200 can turn into: JSON is parsed, plain text becomes a JSON string, and null
    // is a valid body. Content declared as JSON that does not parse is a decode error despite the
    // status.
    void repliesAreDecodedByContentType()
    {
        FakeService service;
        QVERIFY(service.start());
        service.route("GET", "/json", ScriptedReply::json(200, R"({"a": [1, 2.5, null]})"));
        service.route("GET", "/text", ScriptedReply::text(200, "plain", "text/plain"));
        service.route("GET", "/null", ScriptedReply::json(200, "null"));
        service.route("GET", "/broken", ScriptedReply::json(200, "{not json"));
        ApiClient client(service.baseUrl(), [] { return std::nullopt; }, [] {});
        const ApiResponse json = await(client.get("/json"));
        QCOMPARE(json.status, 200);
        QVERIFY(json.body["a"][0].is_number_integer());
        QVERIFY(json.body["a"][1].is_number_float());
        QVERIFY(await(client.get("/text")).body == Json("plain"));
        QVERIFY(await(client.get("/null")).body.is_null());
        QVERIFY(isDecodeError(failureOf(client.get("/broken"))));
    }

    // A reply that does not decode will not decode on the next attempt either; only failures of
    // the request itself are worth the container's automatic retries.
    void onlyRequestFailuresAreRetried_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<bool>("decodeError");
        QTest::newRow("2xx body that is not JSON") << ScriptedReply::json(200, "{not json") << 1 << true;
        QTest::newRow("2xx truncated JSON") << ScriptedReply::json(201, R"({"a": [1, 2)") << 1 << true;
        // 5 << 20 is 5242880 spaces, followed by []. Whitespace may precede a JSON value, so the
        // row is here for its size alone, which must end in a decode error.
        QTest::newRow("2xx valid JSON of 5 MB") << ScriptedReply::json(200, QByteArray(5 << 20, ' ') + "[]") << 1 << true;
        // Three attempts are the first one plus the two retries that the test's policy allows.
        QTest::newRow("503 is a request failure") << ScriptedReply::json(503, R"({"detail": "x"})") << 3 << false;
        // The status decides before the body does, so broken JSON under a 500 is still a request
        // failure and is retried.
        QTest::newRow("500 that is not JSON") << ScriptedReply::json(500, "{not json") << 3 << false;
        QTest::newRow("dropped connection") << ScriptedReply::dropped() << 3 << false;
        // A refused sign-in is refused again until the family signs in anew.
        QTest::newRow("401 is not asked again") << ScriptedReply::json(401, R"({"detail": "x"})") << 1 << false;
    }

    // Sends the request directly first, to learn the type of failure and how many requests one
    // attempt costs on the wire. Then a provider in a container sends it under the retry policy,
    // and that count is judged by the first.
    void onlyRequestFailuresAreRetried()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(int, attempts);
        QFETCH(bool, decodeError);
        FakeService service;
        QVERIFY(service.start());
        service.route("GET", "/x", reply);
        ApiClient client(service.baseUrl(), [] { return std::nullopt; }, [] {});
        QCOMPARE(isDecodeError(failureOf(client.get("/x"))), decodeError);
        const int perAttempt = service.requestCount(); // Qt may resend once on a dropped connection
        service.clearRequests();

        // The policy's own choice of which errors to retry is under test, so it stays. Just the
        // delay and the limit are replaced, to make the test quick and the count known.
        platform::state::RetryPolicy policy = requestRetryPolicy();
        policy.delay = [](int) { return 0ms; };
        policy.maxRetries = 2;
        // Captures client by reference, which holds because the container is declared later and so
        // destroyed first. The int is a dummy, as the provider is meant to fail.
        const platform::state::FutureProvider<int> probe{"probe", [&client](platform::state::Ref &) -> QCoro::Task<int> {
                                                             auto asking = client.get(QStringLiteral("/x"));
                                                             co_await std::move(asking);
                                                             co_return 0;
                                                         }};
        platform::state::Container container({}, policy);
        QVERIFY(container.read(probe).isLoading());
        // The count below is final only after the last retry, so the test waits for the node to
        // settle and not for the first error.
        QTRY_VERIFY(container.node(probe).isSettled());
        QVERIFY(container.read(probe).hasError());
        const int sent = service.requestCount();
        // A range, because of Qt's own resending: three attempts at two requests each may send 3
        // to 6. At one request per attempt the bounds meet and the count must be exactly 3.
        QVERIFY2(sent >= attempts && sent <= attempts * perAttempt, qPrintable(QString::number(sent)));
    }

    // A detail that is text is shown as it stands. A list, a null or a missing detail falls back
    // to a message chosen by status: sign in again for the 401 rows, the generic one for 422 and
    // 500.
    void errorMessages_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("400 text detail") << 400 << QByteArray("application/json") << QByteArray(R"({"detail": "شماره نامعتبر است"})") << "شماره نامعتبر است";
        QTest::newRow("401 text detail") << 401 << QByteArray("application/json") << QByteArray(R"({"detail": "توکن منقضی شد"})") << "توکن منقضی شد";
        QTest::newRow("422 list detail") << 422 << QByteArray("application/json") << QByteArray(R"({"detail": [{"loc": ["body"], "msg": "x"}]})") << messages::kGeneric;
        QTest::newRow("401 without detail") << 401 << QByteArray("application/json") << QByteArray("{}") << messages::kSignInAgain;
        QTest::newRow("401 null detail") << 401 << QByteArray("application/json") << QByteArray(R"({"detail": null})") << messages::kSignInAgain;
        QTest::newRow("500 html") << 500 << QByteArray("text/html") << QByteArray("<html><body>Internal Server Error</body></html>") << messages::kGeneric;
        QTest::newRow("404 json detail") << 404 << QByteArray("application/json; charset=utf-8") << QByteArray(R"({"detail": "یافت نشد"})") << "یافت نشد";
    }

    void errorMessages()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        FakeService service;
        QVERIFY(service.start());
        service.route("GET", "/x", ScriptedReply::text(status, body, contentType));
        ApiClient client(service.baseUrl(), [] { return std::nullopt; }, [] {});
        const auto error = failureOf(client.get("/x"));
        // Has to come before kindOf, which needs a non-null pointer; a failed QVERIFY leaves the
        // slot.
        QVERIFY(error);
        QCOMPARE(kindOf(error), RequestFailure::Kind::BadResponse);
        QCOMPARE(errorMessage(error), expected);
    }

    // Two ways to get no answer, both reported as ConnectionError: a port without a listener and a
    // connection that is dropped.
    void transportFailures()
    {
        ApiClient unreachable(QString("http://127.0.0.1:%1/api/v1").arg(closedPort()), [] { return std::nullopt; }, [] {});
        auto error = failureOf(unreachable.get("/me"));
        QCOMPARE(kindOf(error), RequestFailure::Kind::ConnectionError);
        QCOMPARE(errorMessage(error), messages::kNoConnection);

        FakeService service;
        QVERIFY(service.start());
        service.route("GET", "/me", ScriptedReply::dropped()); // Qt resends once on a dropped connection
        ApiClient client(service.baseUrl(), [] { return std::nullopt; }, [] {});
        error = failureOf(client.get("/me"));
        QCOMPARE(kindOf(error), RequestFailure::Kind::ConnectionError);
    }

    void noConnectionWithinTheConnectTimeout()
    {
        // The service accepts the socket but never completes the TLS handshake, so the request is
        // never sent.
        FakeService service;
        QVERIFY(service.start());
        ApiClient client(QString("https://127.0.0.1:%1/api/v1").arg(service.port()), [] { return std::nullopt; }, [] {},
                         {.connectTimeout = 300ms});
        const auto error = failureOf(client.get("/me"));
        // The limit thus covers the TLS handshake as well as the TCP connect. It has a kind of its
        // own, though the user reads the same message as for a refused connection.
        QCOMPARE(kindOf(error), RequestFailure::Kind::ConnectTimeout);
        QCOMPARE(errorMessage(error), messages::kNoConnection);
    }

    // The counterpart of the test above: the answer takes 900 ms against a limit of 200 ms and
    // must still arrive, because the limit ends once the connection stands.
    void aSlowAnswerIsWaitedForPastTheConnectTimeout()
    {
        FakeService service;
        QVERIFY(service.start());
        service.enqueue(ScriptedReply::delayed(900, 200, R"({"ok": true})"));
        ApiClient client(service.baseUrl(), [] { return std::nullopt; }, [] {}, {.connectTimeout = 200ms});
        QVERIFY(await(client.get("/slow")).body["ok"] == Json(true));
    }

    // errorMessage has to give a text for any pointer: a decode error, whose own wording is not
    // shown, a null one, and a thrown int that is no std::exception.
    void decodeErrorsGetTheGenericMessage()
    {
        const auto error = std::make_exception_ptr(platform::json::DecodeError("expected an array"));
        QCOMPARE(errorMessage(error), messages::kGeneric);
        QCOMPARE(errorMessage(std::exception_ptr()), messages::kGeneric);
        QCOMPARE(errorMessage(std::make_exception_ptr(42)), messages::kGeneric);
    }

    // Runs through the real providers, so the 401 reaches the auth controller and the token
    // storage. The caller must still receive the failure with the service's own text.
    void unauthorizedWithAStoredTokenSignsOutAndStillFails()
    {
        FakeService service;
        QVERIFY(service.start());
        service.route("GET", "/me", ScriptedReply::json(401, R"({"detail": "نشست شما منقضی شده است"})"));
        TestContext ctx({.baseUrl = service.baseUrl(), .token = "stale"});
        auto &c = ctx.container();
        // Confirms that the stored token counts as signed in, so that the false awaited below is a
        // change and not the initial state.
        QVERIFY(c.read(authControllerProvider));
        const auto error = failureOf(c.read(apiClientProvider)->get("/me"));
        QCOMPARE(errorMessage(error), QString("نشست شما منقضی شده است"));
        QTRY_VERIFY(!c.read(authControllerProvider));
        QVERIFY(!c.read(tokenStorageProvider)->read());
    }

    // A 401 asks for a sign-out only if the client had a token. Two clients send the same login
    // request and share one counter, which stays at 0 without a token and rises to 1 with one.
    void unauthorizedWithoutATokenSignsNobodyOut()
    {
        FakeService service;
        QVERIFY(service.start());
        service.route("POST", "/auth/login", ScriptedReply::json(401, "{}"));
        int signOuts = 0;
        ApiClient client(service.baseUrl(), [] { return std::nullopt; }, [&] { ++signOuts; });
        QVERIFY(failureOf(client.post("/auth/login", Json::object())));
        QCOMPARE(signOuts, 0);

        ApiClient withToken(service.baseUrl(), [] { return std::optional<QString>("t"); }, [&] { ++signOuts; });
        QVERIFY(failureOf(withToken.post("/auth/login", Json::object())));
        QCOMPARE(signOuts, 1);
    }

    // Body and token both contain the word secret, so one check on what() covers the two. The
    // status must be there, which rules out passing with an empty text.
    void failureTextsCarryNoBodyOrToken()
    {
        FakeService service;
        QVERIFY(service.start());
        service.route("GET", "/me", ScriptedReply::json(500, R"({"detail": "secret-body"})"));
        ApiClient client(service.baseUrl(), [] { return std::optional<QString>("secret-token"); }, [] {});
        try {
            await(client.get("/me"));
            QFAIL("expected a failure");
        } catch (const RequestFailure &f) {
            const QString what = QString::fromUtf8(f.what());
            QVERIFY(!what.contains("secret"));
            QVERIFY(what.contains("500"));
        }
    }
};

// Provides a QCoreApplication, and so an event loop for the network code, without a GUI. The moc
// output is included below because the Q_OBJECT class is declared in a .cpp.
QTEST_GUILESS_MAIN(TestApiClient)
#include "test_api_client.moc"
