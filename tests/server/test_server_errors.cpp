// Bad input never crashes the service or changes stored data: every refusal is a 4xx JSON reply
// with a Persian sentence in "detail".

#include "tests/server/http_client.h"
#include "tests/server/server_harness.h"

#include <QtTest>

namespace nestara::test {

namespace {

// Starts from the sample profile the service accepts and alters one key, so a refusal can be put
// down to that key. A discarded value removes the key, while a JSON null stays in the body as
// null: kAbsent for has_insurance leaves the key out, nullptr for marital_status sends
// "marital_status": null.
std::string profileWith(const char *key, const Json &value)
{
    Json profile = sampleProfile(1);
    if (value.is_discarded())
        profile.erase(key);
    else
        profile[key] = value;
    return profile.dump();
}

// The discarded type marks "no such key". It cannot be confused with null, which is itself one of
// the values under test.
const Json kAbsent = Json(Json::value_t::discarded);

// Takes Json and not a string so that a row can send a value of the wrong type:
// phone(9121234567LL) gives {"phone":9121234567} without quotes.
QByteArray phone(const Json &value)
{
    return QByteArray::fromStdString(Json{{"phone", value}}.dump());
}

} // namespace

// All tests share one server process and one signed-in session, set up once in initTestCase(). Qt
// Test runs the private slots in the order they are declared and calls a test once for each row of
// its _data slot, so what one test stores is still there for the next.
class ServerErrorsTest : public QObject {
    Q_OBJECT

private slots:
    // A failure here keeps the other tests from running. The profile stored at the end is the
    // baseline that refusals() compares with after each row.
    void initTestCase()
    {
        QVERIFY2(_server.start(), qPrintable(_server.lastError()));
        // The session needs the port, which is known only once the server has started, so it is
        // built here and held by pointer.
        _session = std::make_unique<ApiSession>(_server.port());
        _session->login("09120000002");
        // The unaltered sample must be accepted; otherwise the 422 rows built from it by
        // profileWith() would prove nothing about the key they change.
        QCOMPARE(_session->put("/me/family", sampleProfile(1)).status, 200);
    }

    // The status tells the kinds of refusal apart: 400 for input that cannot be read as a JSON
    // object or as UTF-8, 422 for readable input with a wrong or missing value, 413 for size, 404
    // and 405 for the path and its method.
    void refusals_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");

        // The body travels as a std::string and then a QByteArray, both of which keep their
        // length, so bytes that are not text reach the server unchanged. The order of the stream
        // must match the columns above.
        const auto row = [](const char *name, const char *method, const char *path, const std::string &body, int status) {
            QTest::newRow(name) << QString::fromLatin1(method) << QString::fromLatin1(path)
                                << QByteArray::fromStdString(body) << status;
        };
        row("malformed json", "POST", "/market", "{\"title\": ", 400);
        row("body is an array", "PUT", "/me/family", "[]", 400);
        row("empty body", "PUT", "/me/family", "", 400);
        // Written by hand because Json::dump() throws on text that is not UTF-8.
        row("invalid utf-8", "PATCH", "/me", "{\"name\": \"\xff\xfe\"}", 400);
        // The brackets balance, so the 40000 bytes are well-formed JSON and the syntax is not at
        // fault. A reader that recursed for each level would go 20000 calls deep.
        row("deeply nested", "POST", "/solver/solve", std::string(20000, '[') + std::string(20000, ']'), 400);
        row("integer as text", "PUT", "/me/family", profileWith("children_count", "2"), 422);
        // Dumped as 2.0, which stays a real number in JSON; it is refused although its value
        // equals the integer 2.
        row("integer as real", "PUT", "/me/family", profileWith("children_count", 2.0), 422);
        row("negative count", "PUT", "/me/family", profileWith("children_count", -1), 422);
        // This is 2^64 - 1: it fits an unsigned 64-bit integer but not a signed one, and an
        // unchecked conversion would turn it into -1.
        row("integer beyond 64 bits", "PUT", "/me/family", profileWith("monthly_income", 18446744073709551615ULL), 422);
        row("missing key", "PUT", "/me/family", profileWith("has_insurance", kAbsent), 422);
        row("null text", "PUT", "/me/family", profileWith("marital_status", nullptr), 422);
        row("unknown value", "PUT", "/me/family", profileWith("stage", "retired"), 422);
        row("unknown city", "PUT", "/me/family", profileWith("city_id", 999), 422);
        row("boolean as text", "PUT", "/me/family", profileWith("has_insurance", "true"), 422);
        row("barriers not a list", "POST", "/solver/solve", Json{{"message", ""}, {"barriers", "housing"}}.dump(), 422);
        // The inner braces make the array [1], so the list itself has the right type and its
        // element is what is wrong.
        row("barrier not text", "POST", "/solver/solve", Json{{"message", ""}, {"barriers", {1}}}.dump(), 422);
        row("message missing", "POST", "/solver/solve", Json{{"barriers", Json::array()}}.dump(), 422);
        row("planned children out of range", "POST", "/calculator",
            Json{{"city_id", 1}, {"monthly_income", 0}, {"monthly_housing_cost", 0}, {"housing_status", "rent"},
                 {"current_children", 0}, {"planned_children", 9}, {"mother_employment", "none"}}
                .dump(),
            422);
        row("feedback without status", "PATCH", "/solver/requests/1", "{}", 422);
        // The string is not empty, so a test of its length alone would let it through.
        row("empty name", "PATCH", "/me", Json{{"name", "   "}}.dump(), 422);
        // The zero-width non-joiner is ordinary in Persian spelling and cannot be banned outright;
        // the name is refused because nothing visible is left in it.
        row("name of only a zero-width non-joiner", "PATCH", "/me", Json{{"name", " \u200c "}}.dump(), 422);
        row("name of only direction marks", "PATCH", "/me", Json{{"name", "\u200f\u200e\ufeff"}}.dump(), 422);
        row("title holding a NUL", "POST", "/stories",
            Json{{"author_alias", ""}, {"topic", "economy"}, {"title", std::string("عنوان") + '\0' + "دوم"}, {"body", "متن"}}.dump(),
            422);
        // Keeps the other fields fixed, so rows that use it differ in the title alone.
        const auto storyTitled = [](const std::string &title) {
            return Json{{"author_alias", ""}, {"topic", "economy"}, {"title", title}, {"body", "متن"}}.dump();
        };
        // U+2800 shows as blank but Unicode does not class it as white space, so trimming spaces
        // does not remove it.
        row("title of blank braille patterns", "POST", "/stories", storyTitled("\u2800\u2800\u2800"), 422);
        row("title of a grapheme joiner", "POST", "/stories", storyTitled("\u034f"), 422);
        // Tag characters are invisible and lie beyond the first plane, so they take four bytes
        // each in UTF-8.
        row("title of tag characters", "POST", "/stories", storyTitled("\U000E0041\U000E0042\U000E007F"), 422);
        // A vowel sign with no letter to sit on.
        row("title of a combining mark alone", "POST", "/stories", storyTitled("\u064b"), 422);
        // The title has visible letters too; the override alone is the reason to refuse it, since
        // it changes the order in which the text after it is shown.
        row("title holding a right-to-left override", "POST", "/stories", storyTitled("عنوان \u202e متن"), 422);
        row("name holding a right-to-left isolate", "PATCH", "/me", Json{{"name", "علی\u2067"}}.dump(), 422);
        row("story body holding an embedding", "POST", "/stories",
            Json{{"author_alias", ""}, {"topic", "economy"}, {"title", "عنوان"}, {"body", "\u202bمتن"}}.dump(), 422);
        // Unicode classes the filler as a letter although it shows as blank, so asking for at
        // least one letter is not enough.
        row("name of a Hangul filler", "PATCH", "/me", Json{{"name", "\u3164"}}.dump(), 422);
        // A name is a single line. The same separator is accepted in a solver message, see
        // textsThatStay_data().
        row("name holding a line separator", "PATCH", "/me", Json{{"name", "علی\u2028رضا"}}.dump(), 422);
        row("name holding a line feed", "PATCH", "/me", Json{{"name", "علی\nرضا"}}.dump(), 422);
        row("title holding a paragraph separator", "POST", "/stories", storyTitled("عنوان\u2029دوم"), 422);
        row("name holding a noncharacter", "PATCH", "/me", Json{{"name", "علی\uffff"}}.dump(), 422);
        // The last two code points of each plane are noncharacters, so a check for U+FFFE and
        // U+FFFF alone would miss U+1FFFE.
        row("name holding a noncharacter of another plane", "PATCH", "/me", Json{{"name", "علی\U0001FFFE"}}.dump(), 422);
        // U+FDD0 belongs to a separate block of noncharacters inside the first plane, which a test
        // of the last two code points of a plane does not find.
        row("title holding an Arabic noncharacter", "POST", "/stories", storyTitled("عنوان\ufdd0"), 422);
        std::string accents = "a";
        // One letter and 79 accents make 80 code points in 159 bytes, yet a reader sees a single
        // character.
        for (int i = 0; i < 79; ++i)
            accents += "\u0301";
        row("name of a letter and 79 accents", "PATCH", "/me", Json{{"name", accents}}.dump(), 422);
        // All five marks follow the last letter. Four marks on a letter are accepted in
        // textsThatStay_data(), so the two rows pin the limit from both sides.
        row("concern with five marks on a letter", "POST", "/solver/solve",
            Json{{"message", "خانه\u064e\u0651\u064b\u0650\u064f"}, {"barriers", Json::array()}}.dump(), 422);
        // %FF decodes to a byte that never occurs in UTF-8. As with a body that is not UTF-8, the
        // answer is 400 and not 422.
        row("query not utf-8 on services", "GET", "/services?category=%FF", "", 400);
        row("query not utf-8 on market", "GET", "/market?category=%FF", "", 400);
        row("unknown gender", "PATCH", "/me", Json{{"name", "علی"}, {"gender", "x"}}.dump(), 422);
        row("listing without contact", "POST", "/market",
            Json{{"city_id", 1}, {"title", "تخت"}, {"description", ""}, {"category", "bed"}, {"condition", "good"},
                 {"mode", "gift"}, {"price", 0}, {"contact", ""}}
                .dump(),
            422);
        row("story of unknown topic", "POST", "/stories",
            Json{{"author_alias", ""}, {"topic", "sports"}, {"title", "عنوان"}, {"body", "متن"}}.dump(), 422);
        // The body text alone is 102400 bytes, and the reply must name the size and not the
        // content as the reason.
        row("oversized body", "POST", "/stories",
            Json{{"author_alias", ""}, {"topic", "economy"}, {"title", "t"}, {"body", std::string(100 * 1024, 'a')}}.dump(),
            413);
        row("query integer as text", "GET", "/services?city_id=abc", "", 422);
        row("query flag not boolean", "GET", "/benefits?eligible_only=yes", "", 422);
        // Zero is a valid integer but below the range; it must not be taken to mean "no limit".
        row("price level out of range", "GET", "/services?city_id=1&max_price_level=0", "", 422);
        row("unknown path", "GET", "/nothing/here", "", 404);
        // In a path, text in place of a number means there is no such resource, hence 404; the
        // same "abc" in the query of a known path is 422.
        row("id that is not a number", "PATCH", "/solver/requests/abc", Json{{"status", "found_service"}}.dump(), 404);
        row("unknown stage", "GET", "/journey/retirement", "", 404);
        row("wrong method", "DELETE", "/market", "", 405);
        row("wrong method on a list", "PUT", "/cities", "{}", 405);
    }

    // Sends one row through the shared session, checks the shape of the reply and then reads the
    // profile back, so a row that stored part of its body fails here and not in a later test.
    void refusals()
    {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        const HttpReply reply = _session->send(method.toStdString(), path.toStdString(), body.toStdString());
        QCOMPARE(reply.status, status);
        // Searched for and not compared whole, because a charset may follow the type.
        QVERIFY2(reply.contentType.find("application/json") != std::string::npos, reply.contentType.c_str());
        QVERIFY(reply.body.is_object());
        // The object check above comes first because looking up a key in another JSON type throws.
        // Likewise is_string() guards get<std::string>(), so a reply of the wrong shape fails the
        // test without an exception.
        QVERIFY2(reply.body["detail"].is_string() && isPersianText(reply.body["detail"].get<std::string>()),
                 reply.body.dump().c_str());
        // The service is still there, and the stored profile untouched.
        const HttpReply family = _session->get("/me/family");
        QCOMPARE(family.status, 200);
        // Compares parsed values, so the spacing of the reply does not matter, while a changed,
        // added or lost key does.
        QCOMPARE(family.body, sampleProfile(1));
    }

    // Near misses of the accepted form, which is eleven ASCII digits beginning with 09, as in the
    // number initTestCase() signs in with.
    void loginAcceptsOnlyAMobileNumber_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("ten digits") << phone("0912123456");
        QTest::newRow("twelve digits") << phone("091212345678");
        QTest::newRow("international form") << phone("+989121234567");
        QTest::newRow("without the zero") << phone("9121234567");
        // Has the right length, so the prefix must be what refuses it.
        QTest::newRow("landline") << phone("02112345678");
        // The right number in Persian digits is refused and not converted.
        QTest::newRow("persian digits") << phone("۰۹۱۲۱۲۳۴۵۶۷");
        QTest::newRow("spaces") << phone("0912 123 4567");
        // A JSON number cannot begin with a zero, so a phone sent as a number has already lost a
        // digit.
        QTest::newRow("a number") << phone(9121234567LL);
        QTest::newRow("missing") << QByteArray("{}");
    }

    // Uses a session that has not signed in, so the outcome cannot depend on the token of the
    // shared one.
    void loginAcceptsOnlyAMobileNumber()
    {
        QFETCH(QByteArray, body);
        ApiSession anonymous(_server.port());
        const HttpReply reply = anonymous.send("POST", "/auth/login", body.toStdString());
        QCOMPARE(reply.status, 422);
        QVERIFY(isPersianText(reply.body.value("detail", std::string())));
        QVERIFY(!reply.body.contains("access_token"));
    }

    // Texts that read as Persian is written stay: vowel signs and a shadda on a letter, and lines
    // in the texts that have several.
    void textsThatStay_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("a name with a shadda and vowels") << "PATCH" << "/me"
                                                         << QByteArray::fromStdString(Json{{"name", "مُحَمَّد"}}.dump());
        // The largest number of marks that passes; with a fifth the text is refused, as in
        // refusals_data().
        QTest::newRow("four marks on a letter") << "PATCH" << "/me"
                                                << QByteArray::fromStdString(Json{{"name", "علی\u064e\u0651\u064b\u0650"}}.dump());
        // Holds a line feed, a line separator and a paragraph separator, which are refused in
        // names or titles but belong in a longer text.
        QTest::newRow("a concern of several lines")
            << "POST" << "/solver/solve"
            << QByteArray::fromStdString(Json{{"message", "اجاره\nخانه\u2028بالاست\u2029"}, {"barriers", Json::array()}}.dump());
    }

    void textsThatStay()
    {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        const HttpReply reply = _session->send(method.toStdString(), path.toStdString(), body.toStdString());
        QCOMPARE(reply.status, 200);
    }

    // Only JSON bodies, each key once: a body of another type is one a web page can send to any
    // site without asking it first. A field given twice could be read one way and stored another.
    void bodiesAreJsonWithEachKeyOnce_data()
    {
        QTest::addColumn<QByteArray>("head"); // the fields after Host
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // Four of the rows below expect 200, so this number signs in four times; the limit on
        // sign-ins per phone must leave room for them and for accepted rows added later.
        const QByteArray signIn = phone("09120000031");
        const QByteArray json = "Content-Type: application/json\r\n";
        QTest::newRow("json") << json << signIn << 200;
        QTest::newRow("json with a charset") << QByteArray("Content-Type: application/json; charset=utf-8\r\n") << signIn << 200;
        // HTTP compares media types without regard to case, so an exact comparison of the header
        // would refuse a valid client.
        QTest::newRow("json in capitals") << QByteArray("Content-Type: Application/JSON;Charset=UTF-8\r\n") << signIn << 200;
        QTest::newRow("plain text") << QByteArray("Content-Type: text/plain\r\n") << signIn << 415;
        QTest::newRow("a form") << QByteArray("Content-Type: application/x-www-form-urlencoded\r\n") << signIn << 415;
        // Guards against matching the type by its beginning.
        QTest::newRow("a type that starts like json") << QByteArray("Content-Type: application/jsonp\r\n") << signIn << 415;
        QTest::newRow("no type") << QByteArray() << signIn << 415;
        QTest::newRow("a key twice") << json << QByteArray(R"({"phone": "09120000031", "phone": "x"})") << 400;
        // The repeat is one level down, in a field the sign-in does not need, so the whole body
        // has to be checked and not just the fields that are read.
        QTest::newRow("a key twice inside") << json << QByteArray(R"({"phone": "09120000031", "a": {"k": 1, "k": 2}})") << 400;
        // The key k occurs three times, but in three separate objects. Names already seen must
        // therefore be kept per object; one set for the whole body would refuse this row.
        QTest::newRow("one key in two objects") << json << QByteArray(R"({"phone": "09120000031", "a": {"k": 1}, "b": [{"k": 1}, {"k": 2}]})") << 200;
    }

    // Writes the request by hand, since the rows need full control of the Content-Type line,
    // including leaving it out.
    void bodiesAreJsonWithEachKeyOnce()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        // Each header in head ends with its own line break, so an empty head still gives a
        // well-formed request. Content-Length counts bytes.
        const std::string request = "POST /api/v1/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                                    head.toStdString() + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                                    body.toStdString();
        const std::string reply = rawExchange(_server.port(), request);
        QCOMPARE(statusOf(reply), status);
        // An accepted row is judged by its status alone; a refused one must also carry a Persian
        // sentence and no token.
        QVERIFY(status == 200 || (isPersianText(reply) && reply.find("access_token") == std::string::npos));
    }

    // A write without a body (a like) carries no type and is not refused for it.
    void aWriteWithoutABodyNeedsNoType()
    {
        // Needs at least one story in the list, because at(0) throws on an empty one.
        const Json story = _session->get("/stories").body.at(0);
        // The path is not joined to a prefix here as it is in the session's calls, so it is
        // written in full, and the token is taken from the shared session.
        const std::string request = "POST /api/v1/stories/" + std::to_string(story["id"].get<long long>()) +
                                    "/like HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nAuthorization: Bearer " +
                                    *_session->token() + "\r\nContent-Length: 0\r\n\r\n";
        QCOMPARE(statusOf(rawExchange(_server.port(), request)), 200);
    }

    void exactlyOneHost_data()
    {
        QTest::addColumn<QByteArray>("hosts");
        QTest::addColumn<int>("status");
        QTest::newRow("one") << QByteArray("Host: 127.0.0.1\r\n") << 200;
        QTest::newRow("none") << QByteArray() << 400;
        // With two hosts, programs along the way could each choose a different one, so neither is
        // taken.
        QTest::newRow("two") << QByteArray("Host: 127.0.0.1\r\nHost: example.org\r\n") << 400;
    }

    void exactlyOneHost()
    {
        QFETCH(QByteArray, hosts);
        QFETCH(int, status);
        const std::string reply =
            rawExchange(_server.port(), "GET /healthz HTTP/1.1\r\n" + hosts.toStdString() + "Connection: close\r\n\r\n");
        QCOMPARE(statusOf(reply), status);
        // The line breaks on both sides make this match a whole header line. It is checked for the
        // refused rows too.
        QVERIFY(reply.find("\r\nX-Content-Type-Options: nosniff\r\n") != std::string::npos);
    }

    // Every reply says its type is meant; one with a token or the family's own data is not to be
    // kept by anything on the way; a 405 names the methods the path has.
    void headersOfReplies_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("noStore");
        QTest::addColumn<QString>("allow");
        QTest::newRow("a token") << "POST" << "/auth/login" << phone("09120000041") << 200 << true << "";
        QTest::newRow("the user") << "GET" << "/me" << QByteArray() << 200 << true << "";
        QTest::newRow("the profile") << "GET" << "/me/family" << QByteArray() << 200 << true << "";
        QTest::newRow("the club card") << "GET" << "/club/card" << QByteArray() << 200 << true << "";
        // The refusal must also be marked no-store, not just a successful reply.
        QTest::newRow("a refusal of the family's write") << "PATCH" << "/me" << QByteArray("{}") << 422 << true << "";
        QTest::newRow("the same for everyone") << "GET" << "/cities" << QByteArray() << 200 << false << "";
        QTest::newRow("an unknown path") << "GET" << "/nothing" << QByteArray() << 404 << false << "";
        // The list is compared as exact text, so the order of the methods counts. HEAD is listed
        // where GET is, and the like below, which has no GET, lists POST alone.
        QTest::newRow("no delete of the market") << "DELETE" << "/market" << QByteArray() << 405 << false
                                                 << "GET, HEAD, POST";
        QTest::newRow("no put of a list") << "PUT" << "/cities" << QByteArray("{}") << 405 << false << "GET, HEAD";
        QTest::newRow("no get of a like") << "GET" << "/stories/1/like" << QByteArray() << 405 << false << "POST";
    }

    void headersOfReplies()
    {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(bool, noStore);
        QFETCH(QString, allow);
        const HttpReply reply = _session->send(method.toStdString(), path.toStdString(), body.toStdString());
        QCOMPARE(reply.status, status);
        QCOMPARE(headerValue(reply.headers, "X-Content-Type-Options"), std::string("nosniff"));
        // Where noStore is false this rules out just the value "no-store"; any other Cache-Control
        // value passes.
        QCOMPARE(headerValue(reply.headers, "Cache-Control") == "no-store", noStore);
        QCOMPARE(QString::fromStdString(headerValue(reply.headers, "Allow")), allow);
    }

    // Without a token the answer is still 404 and not 401.
    void unknownPathWithoutTokenIsStillJson()
    {
        ApiSession anonymous(_server.port());
        const HttpReply reply = anonymous.get("/nothing");
        QCOMPARE(reply.status, 404);
        QVERIFY(isPersianText(reply.body.value("detail", std::string())));
    }

private:
    // Declared before the session so that it is destroyed after it.
    ServerProcess _server;
    std::unique_ptr<ApiSession> _session;
};

} // namespace nestara::test

QTEST_GUILESS_MAIN(nestara::test::ServerErrorsTest)
#include "test_server_errors.moc"
