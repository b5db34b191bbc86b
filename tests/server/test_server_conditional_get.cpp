// Conditional GET on every GET route of the real service, on the wire: the entity tag and cache
// policy of a successful reply, 304 for a client that holds it, 200 for one that holds another,
// a new tag once the resource changes, and never a 304 for an error.

#include "tests/server/server_harness.h"

#include <QtTest>

#include <strings.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nestara::test {

namespace {

// A reply exactly as it crossed the wire.
struct WireReply {
    // The reply as received; parseWire moves it in last. The tests use it for failure messages and
    // to compare the size of a 200 with that of a 304.
    std::string bytes;
    int status = 0;
    // A list in wire order rather than a map, so a header sent twice is kept twice and can be
    // counted.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // Gives the first header whose name matches in any letter case. An absent header is nullopt,
    // which stays distinct from a header with an empty value.
    std::optional<std::string> header(const std::string &name) const
    {
        for (const auto &[key, value] : headers) {
            if (QString::fromStdString(key).compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0)
                return value;
        }
        return std::nullopt;
    }
};

// Splits the reply at its first blank line: the part before gives status and headers, the part
// after is the body, taken as it came with no transfer decoding. A reply without a blank line
// counts as all head and leaves the body empty.
WireReply parseWire(std::string bytes)
{
    WireReply reply;
    reply.status = statusOf(bytes);
    const auto headEnd = bytes.find("\r\n\r\n");
    const std::string head = bytes.substr(0, headEnd);
    // The first CRLF ends the status line, so fields start two characters after it. After the last
    // field no further CRLF is found, next becomes npos and the loop ends.
    for (std::size_t line = head.find("\r\n"); line != std::string::npos;) {
        const std::size_t start = line + 2;
        const std::size_t next = head.find("\r\n", start);
        const std::string field = head.substr(start, next == std::string::npos ? std::string::npos : next - start);
        const auto colon = field.find(':');
        if (colon != std::string::npos) {
            // Skips the spaces after the colon. A value that is missing or all spaces gives npos,
            // on which substr would throw, so it is stored as an empty string instead.
            const auto valueStart = field.find_first_not_of(' ', colon + 1);
            reply.headers.emplace_back(field.substr(0, colon),
                                       valueStart == std::string::npos ? std::string() : field.substr(valueStart));
        }
        line = next;
    }
    if (headEnd != std::string::npos)
        reply.body = bytes.substr(headEnd + 4);
    // Moved only now, because status, head and body are all read from bytes above.
    reply.bytes = std::move(bytes);
    return reply;
}

// One request on its own connection, closed after the reply so everything the server sent is read.
class WireClient {
public:
    WireClient(int port, std::optional<std::string> token) : _port(port), _token(std::move(token)) {}

    // The target goes into the request line unchanged, so callers pass the full path, prefix
    // included, with its query already encoded.
    WireReply send(const std::string &method, const std::string &target,
                   const std::optional<std::string> &ifNoneMatch = std::nullopt) const
    {
        std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
        if (_token)
            request += "Authorization: Bearer " + *_token + "\r\n";
        // No value sends no If-None-Match at all, while an empty string sends the field with
        // nothing in it. The "empty" row of ifNoneMatchForms needs that difference.
        if (ifNoneMatch)
            request += "If-None-Match: " + *ifNoneMatch + "\r\n";
        request += "\r\n";
        return parseWire(rawExchange(_port, request));
    }

private:
    int _port;
    std::optional<std::string> _token;
};

// The health check sits outside the versioned API: "/cities" becomes "/api/v1/cities", while
// "/healthz" stays as it is.
std::string apiPath(const QString &path)
{
    return path.startsWith(QLatin1String("/healthz")) ? path.toStdString() : "/api/v1" + path.toStdString();
}

// A weak tag fails because it starts with W, and a lone quote fails on the size, since it would be
// both front and back. An empty string is turned away before front() is called, so callers may
// pass value_or("").
bool isStrongTag(const std::string &tag)
{
    return tag.size() >= 2 && tag.front() == '"' && tag.back() == '"';
}

// A tag no reply of this service carries: its tags are hexadecimal.
const std::string kStaleTag = "\"stale-tag\"";

} // namespace

// All tests share one server, one signed-in family and one raw client on that family's token.
// State therefore builds up from row to row, and a test compares with a tag it has just read
// instead of assuming a fresh database.
class ServerConditionalGetTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(_server.start(), qPrintable(_server.lastError()));
        _family = std::make_unique<ApiSession>(_server.port());
        QVERIFY(!_family->login("09120000071").is_null());
        // Saved before any route is read, so the rows on the family's own replies start from a
        // stored profile.
        QCOMPARE(_family->put("/me/family", sampleProfile(1)).status, 200);
        // With the same token, a change made through _family shows in what _wire reads next.
        _wire = std::make_unique<WireClient>(_server.port(), _family->token());
    }

    void everyGetRoute_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("cacheControl");
        // Every GET route of the route tables, with the query a client sends. What is the same for
        // every family is revalidated; a family's own reply is never kept on the way.
        for (const char *path : {"/cities", "/solver/barriers", "/services?city_id=1", "/club/offers",
                                 "/articles?section=finance"})
            QTest::newRow(path) << QString::fromLatin1(path) << "private, no-cache";
        for (const char *path : {"/healthz", "/me", "/me/family", "/benefits?eligible_only=false", "/market", "/stories",
                                 "/club/card", "/journey", "/journey/pregnancy"})
            QTest::newRow(path) << QString::fromLatin1(path) << "no-store";
    }

    void everyGetRoute()
    {
        QFETCH(QString, path);
        QFETCH(QString, cacheControl);
        const std::string target = apiPath(path);

        const WireReply first = _wire->send("GET", target);
        QCOMPARE(first.status, 200);
        const std::optional<std::string> tag = first.header("ETag");
        QVERIFY2(tag && isStrongTag(*tag), first.bytes.substr(0, 400).c_str());
        QCOMPARE(first.header("Cache-Control").value_or(""), cacheControl.toStdString());
        // header() returns only the first match, so the fields are counted to catch a second
        // Cache-Control that could contradict the first.
        QCOMPARE(std::count_if(first.headers.begin(), first.headers.end(),
                               [](const auto &field) { return strcasecmp(field.first.c_str(), "Cache-Control") == 0; }),
                 1);
        QVERIFY(!first.body.empty());

        // Sends the tag straight back. The 304 must repeat the tag and the cache policy, but has
        // no body and so no Content-Type to describe one.
        const WireReply held = _wire->send("GET", target, *tag);
        QCOMPARE(held.status, 304);
        QVERIFY(held.body.empty());
        QCOMPARE(held.header("ETag"), tag);
        QCOMPARE(held.header("Cache-Control").value_or(""), cacheControl.toStdString());
        QVERIFY(!held.header("Content-Type"));
        qInfo("GET %s: %zu B -> %zu B (304)", target.c_str(), first.bytes.size(), held.bytes.size());

        const WireReply stale = _wire->send("GET", target, kStaleTag);
        QCOMPARE(stale.status, 200);
        // The same tag and body as at first also show that the tag depends on the content and not
        // on the request, as nothing changed in between.
        QCOMPARE(stale.header("ETag"), tag);
        QCOMPARE(stale.body, first.body);

        // HEAD answers as GET does, without a body.
        const WireReply head = _wire->send("HEAD", target);
        QCOMPARE(head.status, 200);
        QCOMPARE(head.header("ETag"), tag);
        // For HEAD the length is that of the body GET would have sent, though none follows.
        QCOMPARE(head.header("Content-Length").value_or(""), std::to_string(first.body.size()));
        QVERIFY(head.body.empty());
        const WireReply heldHead = _wire->send("HEAD", target, *tag);
        QCOMPARE(heldHead.status, 304);
        QCOMPARE(heldHead.header("ETag"), tag);
        QVERIFY(heldHead.body.empty());
    }

    void ifNoneMatchForms_data()
    {
        QTest::addColumn<QString>("field"); // %tag: the current tag; %bare: its opaque part, unquoted
        QTest::addColumn<int>("status");
        QTest::newRow("the tag") << "%tag" << 304;
        QTest::newRow("any") << "*" << 304;
        // If-None-Match compares weakly, so the W/ prefix does not keep a tag from matching.
        QTest::newRow("weak form of the tag") << "W/%tag" << 304;
        QTest::newRow("last in a list") << "\"a\", W/\"b\",%tag" << 304;
        QTest::newRow("first in a list") << "%tag , \"a\"" << 304;
        QTest::newRow("list with empty elements") << " , ,%tag" << 304;
        QTest::newRow("other tags only") << "\"a\", \"b\"" << 200;
        // Without its quotes the value is no entity tag, so it matches nothing and the full reply
        // is sent.
        QTest::newRow("tag without quotes") << "%bare" << 200;
        QTest::newRow("empty") << "" << 200;
        // The star has its meaning only as the whole field value, not as one element among tags.
        QTest::newRow("star inside a list") << "\"a\", *" << 200;
    }

    // The rows hold placeholders because the current tag is known only once the server has
    // answered; they are filled in here.
    void ifNoneMatchForms()
    {
        QFETCH(QString, field);
        QFETCH(int, status);
        const std::string target = "/api/v1/cities";
        const std::string tag = _wire->send("GET", target).header("ETag").value_or("");
        QVERIFY(isStrongTag(tag));
        // Drops the quote at each end: a tag of 5 characters leaves 3. isStrongTag has made sure
        // the size is at least 2, so the subtraction cannot wrap around.
        const std::string bare = tag.substr(1, tag.size() - 2);
        const QString value = QString(field)
                                  .replace(QLatin1String("%tag"), QString::fromStdString(tag))
                                  .replace(QLatin1String("%bare"), QString::fromStdString(bare));
        const WireReply reply = _wire->send("GET", target, value.toStdString());
        QCOMPARE(reply.status, status);
        // The tag comes with the 200 as well as with the 304.
        QCOMPARE(reply.header("ETag"), std::optional<std::string>(tag));
    }

    // The club card appears under two changes because its reply depends on both the profile and
    // the user's name.
    void aChangedResourceGetsANewTag_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("change");
        QTest::newRow("profile after a save") << "/me/family" << "profile";
        QTest::newRow("journey after a save") << "/journey" << "profile";
        QTest::newRow("club card after a save") << "/club/card" << "profile";
        QTest::newRow("user after a new name") << "/me" << "name";
        QTest::newRow("club card after a new name") << "/club/card" << "name";
        QTest::newRow("market after a listing") << "/market" << "listing";
    }

    void aChangedResourceGetsANewTag()
    {
        QFETCH(QString, path);
        QFETCH(QString, change);
        const std::string target = apiPath(path);
        const std::string before = _wire->send("GET", target).header("ETag").value_or("");
        QVERIFY(isStrongTag(before));

        // Stops here if the server did not accept the change; otherwise an unchanged tag below
        // would be blamed on the tags.
        QVERIFY(applyChange(change));

        const WireReply after = _wire->send("GET", target, before);
        QCOMPARE(after.status, 200); // the old tag no longer holds
        const std::string now = after.header("ETag").value_or("");
        QVERIFY(isStrongTag(now));
        QVERIFY(now != before);
        // The new tag holds in its turn until the next change.
        QCOMPARE(_wire->send("GET", target, now).status, 304);
    }

    // Every row is sent with If-None-Match: *, which matches whatever exists, so a status other
    // than 304 shows that the error was answered before the condition counted.
    void errorsAreNeverNotModified_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("status");
        QTest::newRow("unknown path") << "GET" << "/nowhere" << true << 404;
        QTest::newRow("no sign-in") << "GET" << "/me" << false << 401;
        QTest::newRow("bad query") << "GET" << "/services?city_id=abc" << true << 422;
        QTest::newRow("unknown stage") << "GET" << "/journey/nowhere" << true << 404;
        QTest::newRow("other method") << "DELETE" << "/cities" << true << 405;
    }

    void errorsAreNeverNotModified()
    {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(bool, signedIn);
        QFETCH(int, status);
        const WireClient client(_server.port(), signedIn ? _family->token() : std::nullopt);
        const WireReply reply = client.send(method.toStdString(), apiPath(path), "*");
        QCOMPARE(reply.status, status);
        // An error carries no tag, so a client has nothing to revalidate it with later.
        QVERIFY(!reply.header("ETag"));
        QVERIFY(!reply.body.empty());
    }

private:
    // Makes one change through the API and tells whether the server took it. Names other than
    // "profile" and "name" fall through to a new market listing.
    bool applyChange(const QString &change)
    {
        // The counter makes each change differ from the last, since saving equal values would
        // leave the reply and its tag as they were.
        ++_changes;
        if (change == QLatin1String("profile")) {
            Json profile = sampleProfile(1);
            // The first call gives 2 children and "infant", the second 3 and "growth", so two
            // saves in a row never store the same profile.
            profile["children_count"] = 1 + _changes;
            profile["stage"] = _changes % 2 ? "infant" : "growth";
            return _family->put("/me/family", profile).status == 200;
        }
        if (change == QLatin1String("name"))
            return _family->patch("/me", Json{{"name", "مریم " + std::to_string(_changes)}}).status == 200;
        // The listing needs no counter: each accepted POST adds one more entry to the market, even
        // with the same text.
        const Json listing = {{"city_id", 2},           {"title", "صندلی ماشین کودک"}, {"description", "سالم"},
                              {"category", "stroller"}, {"condition", "good"},         {"mode", "gift"},
                              {"price", 0},             {"contact", "پیامک"}};
        return _family->post("/market", listing).status == 201;
    }

    // Declared first and so destroyed last, after the session and the client that talk to it.
    ServerProcess _server;
    std::unique_ptr<ApiSession> _family;
    std::unique_ptr<WireClient> _wire;
    int _changes = 0;
};

} // namespace nestara::test

QTEST_GUILESS_MAIN(nestara::test::ServerConditionalGetTest)
#include "test_server_conditional_get.moc"
