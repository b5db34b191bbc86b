// The review console on its own listener: reviewers added by the command line sign in, decide on
// stories, reports and listings, and every decision reaches the families' replies and the audit
// log. What a browser is sent is checked byte for byte where it matters (headers, cookies, escaping).

#include "tests/server/http_client.h"
#include "tests/server/server_harness.h"
#include "tests/server/story_review_tool.h"

#include "server/api/tokens.h"
#include "server/domain/persian_text.h"
#include "server/seed/seed_catalogue.h"
#include "server/storage/open_store.h"

#include <QRegularExpression>
#include <QThread>
#include <QtTest>

#include <map>

namespace nestara::test {

namespace {

// Letters and digits outside ASCII, so the password is tested as UTF-8 both on the tool's input
// and percent-encoded in a form.
const std::string kPassword = "سبز-کوه-۱۴۰۳-آبی";
// Compared as a whole string, so a directive added or reordered in the console must be changed
// here too. Scripts fall under default-src 'none'; form-action, frame-ancestors and base-uri do
// not fall back to default-src and have to be named.
const std::string kPolicy = "default-src 'none'; style-src 'self'; font-src 'self'; img-src 'self'; "
                            "form-action 'self'; frame-ancestors 'none'; base-uri 'none'";

// Builds a form body in the order given. Values are percent-encoded as UTF-8, names are not, so
// names must be plain: csrf "0" and name "a b" become csrf=0&name=a%20b.
std::string formEncoded(const std::vector<std::pair<std::string, std::string>> &fields)
{
    std::string body;
    for (const auto &[name, value] : fields) {
        body += (body.empty() ? "" : "&") + name + "=";
        body += QUrl::toPercentEncoding(QString::fromStdString(value)).toStdString();
    }
    return body;
}

// A browser of one reviewer: it keeps the cookies the console sets and sends them back.
class ConsoleBrowser {
public:
    explicit ConsoleBrowser(int port) : _port(port) {}

    // Returns the reply to this one request, so a test can read the Location of a redirect and
    // decide itself whether to go there.
    ClientReply get(const std::string &path)
    {
        return keep(httpRequest(_port, "GET", path, headers()));
    }
    // Adds the cookies but no form token; the caller passes "csrf" itself, which lets a test send
    // a wrong one.
    ClientReply post(const std::string &path, const std::vector<std::pair<std::string, std::string>> &fields)
    {
        ClientHeaders sent = headers();
        sent.emplace_back("Content-Type", "application/x-www-form-urlencoded");
        return keep(httpRequest(_port, "POST", path, sent, formEncoded(fields)));
    }
    // The form token of the page at `path`.
    std::string csrfOf(const std::string &path)
    {
        // Depends on the page's markup: name before value, and a token in lower-case hexadecimal.
        // A page without such a field gives an empty string.
        static const QRegularExpression kToken(QStringLiteral("name=\"csrf\" value=\"([0-9a-f]+)\""));
        // This GET also stores the cookies the page sets, which matters for the sign-in form.
        const auto match = kToken.match(QString::fromStdString(get(path).body));
        return match.hasMatch() ? match.captured(1).toStdString() : std::string();
    }
    // Loads the page first, because the form is accepted only with the token and the cookie that
    // belong together.
    ClientReply signIn(const std::string &name, const std::string &password)
    {
        const std::string csrf = csrfOf("/sign-in");
        return post("/sign-in", {{"csrf", csrf}, {"name", name}, {"password", password}});
    }
    const std::map<std::string, std::string> &cookies() const { return _cookies; }

private:
    // Joins the cookies as "a=1; b=2". A browser without cookies sends no Cookie header at all
    // instead of an empty one.
    ClientHeaders headers() const
    {
        std::string cookie;
        for (const auto &[name, value] : _cookies)
            cookie += (cookie.empty() ? "" : "; ") + name + "=" + value;
        return cookie.empty() ? ClientHeaders{} : ClientHeaders{{"Cookie", cookie}};
    }
    // Every reply passes through here, so the jar follows each Set-Cookie in turn. Only the pair
    // before the first semicolon is kept; Path and the other attributes are not applied, and each
    // cookie goes with every later request.
    ClientReply keep(ClientReply reply)
    {
        for (const auto &[name, value] : reply.headers) {
            if (!equalsIgnoringCase(name, "Set-Cookie"))
                continue;
            const std::string pair = value.substr(0, value.find(';'));
            const std::string key = pair.substr(0, pair.find('='));
            // An age of zero is how a server deletes a cookie, so the entry is removed rather than
            // stored with an empty value.
            if (value.find("Max-Age=0") != std::string::npos)
                _cookies.erase(key);
            else
                _cookies[key] = pair.substr(pair.find('=') + 1);
        }
        return reply;
    }
    static bool equalsIgnoringCase(const std::string &a, const std::string &b)
    {
        return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
    }

    int _port;
    std::map<std::string, std::string> _cookies;
};

// Gives the Set-Cookie values whole, with the attributes ConsoleBrowser leaves out, for the tests
// that check them.
std::vector<std::string> setCookies(const ClientReply &reply)
{
    std::vector<std::string> cookies;
    for (const auto &[name, value] : reply.headers) {
        if (QString::fromStdString(name).compare(QStringLiteral("Set-Cookie"), Qt::CaseInsensitive) == 0)
            cookies.push_back(value);
    }
    return cookies;
}

// A plain search by bytes, so Persian text must match in its exact UTF-8 form. An empty part is
// found in any text.
bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

// The body has two lines on purpose: a story may hold line breaks, unlike a reviewer's written
// reason.
Json storyDraft(const std::string &title)
{
    return Json{{"author_alias", "خانواده ب"}, {"topic", "housing"}, {"title", title}, {"body", "خط اول\nخط دوم"}};
}

} // namespace

// Each test drives up to three ways into the same data: the console as a reviewer's browser, the
// families' API as the author, and the database through the command line or a store of its own. A
// decision made through one is then checked through another.
class ServerConsoleTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test and every data row, so each begins with a new server, the reviewer
    // ava and a signed-in author. Adding ava must succeed, so the database may not hold her from
    // an earlier row.
    void init()
    {
        _server = std::make_unique<ServerProcess>();
        // Port 0 lets the system choose a free port. The limit of 4 is what signInIsThrottled is
        // written for: four failures pass as plain refusals and the fifth attempt is held back.
        QVERIFY2(_server->start({"--console-listen", "0", "--sign-ins-per-phone", "4"}), qPrintable(_server->lastError()));
        // The port chosen for the console is known only from the line the server prints, so a
        // change to that wording breaks every test here.
        static const QRegularExpression kConsole(QStringLiteral("review console on http://127\\.0\\.0\\.1:(\\d+)/"));
        const auto match = kConsole.match(QString::fromUtf8(_server->standardOutput()));
        QVERIFY2(match.hasMatch(), _server->standardOutput().constData());
        _console = match.captured(1).toInt();
        QCOMPARE(addReviewer("ava").exitCode, 0);
        _author = std::make_unique<ApiSession>(_server->port());
        QVERIFY(_author->login("09121234567").contains("access_token"));
    }

    // The session goes before the server it talks to. This also runs after a failed row, so no
    // server is left for the next one.
    void cleanup()
    {
        _author.reset();
        _server.reset();
    }

    // Exit code 1 stands for a request that was understood and refused, 2 for an argument that
    // cannot be a reviewer name at all.
    void reviewersAreAddedWithAPasswordGivenTwice_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        const QByteArray twice = QByteArray::fromStdString(kPassword + "\n" + kPassword + "\n");
        QTest::newRow("added") << QStringList{"add", "bob"} << twice << 0 << "Reviewer bob added";
        QTest::newRow("already there") << QStringList{"add", "ava"} << twice << 1 << "already named ava";
        // Both passwords have 12 characters, the least allowed, so the difference in the last
        // letter is the only ground for refusal.
        QTest::newRow("repetition differs") << QStringList{"add", "bob"} << QByteArray("abcdefghijkl\nabcdefghijkm\n") << 1
                                            << "the two passwords differ";
        QTest::newRow("too short") << QStringList{"add", "bob"} << QByteArray("short\nshort\n") << 1 << "at least 12";
        // The input ends after the first line, where the repetition should come.
        QTest::newRow("no repetition") << QStringList{"add", "bob"} << QByteArray("abcdefghijkl\n") << 1 << "repetition";
        QTest::newRow("a name of capitals") << QStringList{"add", "Bob"} << twice << 2 << "not a reviewer name";
        QTest::newRow("removed") << QStringList{"remove", "ava"} << QByteArray() << 0 << "Reviewer ava removed";
        QTest::newRow("nobody to remove") << QStringList{"remove", "zed"} << QByteArray() << 1 << "no reviewer is named zed";
    }

    void reviewersAreAddedWithAPasswordGivenTwice()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const ToolRun run =
            runServerCommand(QStringList{"reviewers"} + arguments + QStringList{"--db", _server->databasePath()}, input);
        QCOMPARE(run.exitCode, exitCode);
        // Both streams are searched together, so a row does not say which one its message goes to.
        QVERIFY2((run.out + run.err).contains(message), qPrintable(run.out + run.err));
        // The password is stored only as an Argon2id hash.
        const auto store = openStore();
        // Only a row that leaves a reviewer bob behind has a hash to look at; the others skip
        // this.
        if (const auto hash = store->reviewerPasswordHash("bob")) {
            QVERIFY(hash->starts_with("$argon2id$"));
            QVERIFY(!contains(*hash, kPassword));
        }
    }

    // One browser goes through the whole life of a session, so the steps depend on their order:
    // turned away, refused, signed in, signed out.
    void signInSessionAndSignOut()
    {
        ConsoleBrowser browser(_console);
        QCOMPARE(browser.get("/stories").header("Location"), std::string("/sign-in"));
        const ClientReply wrong = browser.signIn("ava", kPassword + "x");
        QCOMPARE(wrong.status, 403);
        QVERIFY(contains(wrong.body, "نام یا رمز عبور درست نیست."));
        // An unknown name gets the same status as a wrong password, so the status does not tell
        // which names exist.
        QCOMPARE(browser.signIn("nobody", kPassword).status, 403);

        const ClientReply signedIn = browser.signIn("ava", kPassword);
        QCOMPARE(signedIn.status, 303);
        QCOMPARE(signedIn.header("Location"), std::string("/stories"));
        const auto cookies = setCookies(signedIn);
        const auto session = std::find_if(cookies.begin(), cookies.end(),
                                          [](const std::string &c) { return c.starts_with("console_session="); });
        QVERIFY(session != cookies.end());
        // Anchored at both ends, so an attribute added or dropped fails the match. HttpOnly keeps
        // the token from scripts and SameSite=Strict from requests that other sites start.
        QVERIFY2(QRegularExpression(QStringLiteral("^console_session=[0-9a-f]{64}; Path=/; HttpOnly; SameSite=Strict$"))
                     .match(QString::fromStdString(*session))
                     .hasMatch(),
                 session->c_str());
        const ClientReply stories = browser.get("/stories");
        QCOMPARE(stories.status, 200);
        QVERIFY(contains(stories.body, "<html lang=\"fa\" dir=\"rtl\">"));
        // The bdi element keeps a Latin name from disturbing the order of the right-to-left text
        // around it.
        QVERIFY(contains(stories.body, "<bdi>ava</bdi>"));

        // Signing out needs the form's token, and ends the session for good.
        const std::string token = browser.cookies().at("console_session");
        // The wrong token is refused and leaves the session alive, which the next line needs to
        // load a page and read the real one.
        QCOMPARE(browser.post("/sign-out", {{"csrf", "0"}}).status, 403);
        const ClientReply out = browser.post("/sign-out", {{"csrf", browser.csrfOf("/stories")}});
        QCOMPARE(out.header("Location"), std::string("/sign-in"));
        // Sends the old cookie by hand, past the browser's own jar: the redirect shows that the
        // server ended the session and did not merely ask the browser to forget it.
        QCOMPARE(httpRequest(_console, "GET", "/stories", {{"Cookie", "console_session=" + token}}).status, 303);
    }

    // Asks the store about later moments instead of waiting, as reviewerOfSession takes the time
    // as an argument.
    void sessionsEndWhenIdleAndWithTheirReviewer()
    {
        ConsoleBrowser browser(_console);
        QCOMPARE(browser.signIn("ava", kPassword).status, 303);
        // The store looks sessions up by the hash of the token, not by the value in the cookie.
        const std::string hash = server::hashToken(browser.cookies().at("console_session"));
        const auto store = openStore();
        const server::ReviewerSessionLimits limits{std::chrono::minutes(30), std::chrono::hours(12)};
        const std::int64_t now = server::systemClockSeconds();
        // 29 minutes lie within the idle limit of 30, and this look-up counts as a use. The idle
        // time then runs from minute 29, so the next check, at 59 minutes and a second, is just
        // past it.
        QCOMPARE(store->reviewerOfSession(hash, now + 29 * 60, limits), std::optional<std::string>("ava"));
        // Used just now, so idle from here on.
        QCOMPARE(store->reviewerOfSession(hash, now + 29 * 60 + 30 * 60 + 1, limits), std::nullopt);
        QCOMPARE(store->reviewerOfSession(hash, now + 12 * 3600 + 1, limits), std::nullopt);

        // The server goes by its own clock, on which the session is still fresh. This makes the
        // removal below the only cause of the redirect that follows.
        QCOMPARE(browser.get("/stories").status, 200);
        // The removal comes from another process, yet the running server must honour it at the
        // very next request.
        QCOMPARE(runServerCommand({"reviewers", "remove", "ava", "--db", _server->databasePath()}).exitCode, 0);
        QCOMPARE(browser.get("/stories").header("Location"), std::string("/sign-in"));
    }

    void everyReplyIsLockedDown_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("type");
        QTest::newRow("sign-in page") << "/sign-in" << 200 << "text/html; charset=utf-8";
        // A redirect to the sign-in page has no content, hence the empty type.
        QTest::newRow("a page, signed out") << "/log" << 303 << "";
        QTest::newRow("style sheet") << "/console.css" << 200 << "text/css; charset=utf-8";
        QTest::newRow("regular font") << "/fonts/vazirmatn-regular.woff2" << 200 << "font/woff2";
        QTest::newRow("bold font") << "/fonts/vazirmatn-bold.woff2" << 200 << "font/woff2";
        // The families' API is not answered on the console's port, not even for a path that exists
        // on the other listener.
        QTest::newRow("nothing there") << "/api/v1/stories" << 404 << "text/html; charset=utf-8";
    }

    // All requests go without a cookie, so the headers are shown to be there for redirects, files
    // and errors as well as for pages.
    void everyReplyIsLockedDown()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, type);
        const ClientReply reply = httpRequest(_console, "GET", path.toStdString());
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.header("Content-Security-Policy"), kPolicy);
        QCOMPARE(reply.header("X-Frame-Options"), std::string("DENY"));
        QCOMPARE(reply.header("X-Content-Type-Options"), std::string("nosniff"));
        QCOMPARE(reply.header("Cache-Control"), std::string("no-store"));
        QCOMPARE(QString::fromStdString(reply.header("Content-Type")), type);
        // Four bytes open every WOFF2 file; finding them shows that the font itself was sent and
        // not a page under its type.
        if (type == "font/woff2")
            QVERIFY(reply.body.starts_with("wOF2"));
    }

    void formsWithoutTheSessionsTokenAreRefused_data()
    {
        // The empty token is still sent, as a csrf field without a value. "other" is only a mark,
        // which the test replaces with a token that bob's session really has.
        QTest::addColumn<QString>("token");
        QTest::newRow("none") << QString();
        QTest::newRow("made up") << QString(64, QChar('a'));
        QTest::newRow("another reviewer's") << "other";
    }

    void formsWithoutTheSessionsTokenAreRefused()
    {
        QFETCH(QString, token);
        const long long id = submit("بی‌نشان");
        ConsoleBrowser ava(_console);
        QCOMPARE(ava.signIn("ava", kPassword).status, 303);
        std::string sent = token.toStdString();
        if (token == "other") {
            QCOMPARE(addReviewer("bob").exitCode, 0);
            ConsoleBrowser bob(_console);
            QCOMPARE(bob.signIn("bob", kPassword).status, 303);
            sent = bob.csrfOf("/stories");
            // Without this check an unread token, or one shared by both reviewers, would let the
            // row pass or fail for the wrong reason.
            QVERIFY(!sent.empty() && sent != ava.csrfOf("/stories"));
        }
        // Everything but the token would make a valid decision, so the refusal can only come from
        // the token.
        const ClientReply refused = ava.post("/decide", {{"csrf", sent}, {"kind", "story"}, {"id", std::to_string(id)},
                                                         {"action", "approve"}, {"seen", "pending"}, {"back", "stories"}});
        QCOMPARE(refused.status, 403);
        // The status alone could hide a decision carried out before the refusal; the story must
        // still be waiting.
        QCOMPARE(stateOf(id), std::string("pending"));
        // A sign-in form without its own cookie is refused too.
        QCOMPARE(httpRequest(_console, "POST", "/sign-in", {{"Content-Type", "application/x-www-form-urlencoded"}},
                             formEncoded({{"csrf", sent}, {"name", "ava"}, {"password", kPassword}}))
                     .status,
                 403);
    }

    // What families wrote is text on the page, whatever it holds.
    void familiesTextIsEscaped()
    {
        const auto store = openStore();
        // submitStory wants the author's id, which the API tells only to the signed-in author.
        const server::Id author = _author->get("/me").body["id"].get<server::Id>();
        // Stored past the service's own checks, as an older or edited database might hold it.
        store->submitStory(author, server::StoryDraft{"\xe2\x80\xae" "ناشناس", "housing",
                                                      "<script>alert('x')</script> & \"quoted\"",
                                                      "<img src=x onerror=alert(1)>\n\xe2\x81\xa6متن"});
        ConsoleBrowser browser(_console);
        QCOMPARE(browser.signIn("ava", kPassword).status, 303);
        const std::string page = browser.get("/stories").body;
        // Each of the five special characters appears in its escaped form, and the title stays
        // inside its own bdi element.
        QVERIFY(contains(page, "<bdi>&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;quoted&quot;</bdi>"));
        // Characters that switch the direction of text are replaced rather than escaped, since
        // they would act on the page even as plain text. The line break in the body, next line, is
        // kept.
        QVERIFY(contains(page, "<bdi>\xef\xbf\xbd" "ناشناس</bdi>"));
        QVERIFY(contains(page, "&lt;img src=x onerror=alert(1)&gt;\n\xef\xbf\xbdمتن"));
        // Holds for the whole page because the console's pages have no scripts or images of their
        // own; adding one would fail these two checks.
        QVERIFY(!contains(page, "<script"));
        QVERIFY(!contains(page, "<img"));
        QVERIFY(!contains(page, "\xe2\x80\xae"));
        QVERIFY(!contains(page, "\xe2\x81\xa6"));
    }

    // Both reviewers act on the same view of the story. Their forms say "seen" is pending, but by
    // the time bob's arrives ava has approved it, so his rejection is not recorded.
    void theSecondOfTwoReviewersIsToldItWasDecided()
    {
        const long long id = submit("دو نگاه");
        QCOMPARE(addReviewer("bob").exitCode, 0);
        ConsoleBrowser ava(_console);
        ConsoleBrowser bob(_console);
        QCOMPARE(ava.signIn("ava", kPassword).status, 303);
        QCOMPARE(bob.signIn("bob", kPassword).status, 303);
        // Both tokens are read before either decides, as when two reviewers have the page open at
        // once.
        const std::string avaToken = ava.csrfOf("/stories");
        const std::string bobToken = bob.csrfOf("/stories");
        // The form sends the reason fields with either action; approving simply goes through with
        // them present.
        const auto decide = [id](ConsoleBrowser &who, const std::string &csrf, const char *action) {
            return who.post("/decide", {{"csrf", csrf}, {"kind", "story"}, {"id", std::to_string(id)}, {"action", action},
                                        {"seen", "pending"}, {"back", "stories"}, {"reason_choice", "3"}, {"reason_text", ""}});
        };
        QCOMPARE(decide(ava, avaToken, "approve").header("Location"), std::string("/stories?notice=done"));
        QCOMPARE(decide(bob, bobToken, "reject").header("Location"), std::string("/stories?notice=decided"));
        // The decision is answered by a redirect, so its message is read from the page that the
        // redirect names.
        QVERIFY(contains(bob.get("/stories?notice=decided").body, "این مورد پیش‌تر بررسی شده است؛ تصمیم شما ثبت نشد."));
        QCOMPARE(stateOf(id), std::string("approved"));
        const Json listed = _author->get("/stories").body;
        // The approved story must also be in the list that families read, not only in the author's
        // own.
        QVERIFY(std::any_of(listed.begin(), listed.end(), [id](const Json &s) { return s["id"] == id; }));
    }

    // Decisions from the console and from the command line must land in the same log, each with
    // who made it, and a rejection's reason must reach the author.
    void decisionsReachTheAuthorAndTheLog()
    {
        const long long rejected = submit("نام همسایه");
        const long long byTerminal = submit("از خط فرمان");
        ConsoleBrowser ava(_console);
        QCOMPARE(ava.signIn("ava", kPassword).status, 303);
        const std::string csrf = ava.csrfOf("/stories");
        // Choice "0" goes with a reason written by hand. The spaces around it are there to be
        // trimmed: the author and the log get the text without them.
        const ClientReply reply = ava.post("/decide", {{"csrf", csrf}, {"kind", "story"}, {"id", std::to_string(rejected)},
                                                       {"action", "reject"}, {"seen", "pending"}, {"back", "stories"},
                                                       {"reason_choice", "0"}, {"reason_text", "  نام و نشانی همسایه آمده است. "}});
        QCOMPARE(reply.header("Location"), std::string("/stories?notice=done"));
        QCOMPARE(runStoryReview(_server->databasePath(), {"approve", QString::number(byTerminal)}).exitCode, 0);
        // A written reason that is not one line of text is refused, and nothing changes.
        const long long other = submit("بعدی");
        // The token read before the first decision is used again, so it serves more than one form
        // of the session.
        QCOMPARE(ava.post("/decide", {{"csrf", csrf}, {"kind", "story"}, {"id", std::to_string(other)}, {"action", "reject"},
                                      {"seen", "pending"}, {"back", "stories"}, {"reason_choice", "0"},
                                      {"reason_text", "خط\nدوم"}})
                     .header("Location"),
                 std::string("/stories?notice=reason"));
        QCOMPARE(stateOf(other), std::string("pending"));

        const Json mine = _author->get("/me/stories").body;
        const auto own = std::find_if(mine.begin(), mine.end(), [rejected](const Json &s) { return s["id"] == rejected; });
        QCOMPARE((*own)["reason"], Json("نام و نشانی همسایه آمده است."));
        const std::string log = ava.get("/log").body;
        QVERIFY(contains(log, "<bdi>ava</bdi>"));
        // The log writes numbers in Persian digits, so the id has to be converted before it is
        // searched for.
        QVERIFY(contains(log, "رد تجربه شماره " + server::toPersianDigits(std::to_string(rejected)) + " · <bdi>نام همسایه</bdi>"));
        QVERIFY(contains(log, "<bdi>نام و نشانی همسایه آمده است.</bdi>"));
        // A decision from the terminal has no reviewer's name; the log shows the command line in
        // its place.
        QVERIFY(contains(log, "خط فرمان ("));
        QVERIFY(contains(log, "انتشار تجربه شماره " + server::toPersianDigits(std::to_string(byTerminal))));
    }

    // Follows one listing all the way: reported by another family, hidden by a reviewer, gone from
    // the market, then found and shown again.
    void aReportedListingIsHiddenFromTheConsole()
    {
        const long long id = _author->post("/market", Json{{"city_id", 1}, {"title", "تخت نوزاد"}, {"description", "سالم"},
                                                            {"category", "bed"}, {"condition", "good"}, {"mode", "gift"},
                                                            {"price", 0}, {"contact", "09120000000"}})
                                 .body["id"]
                                 .get<long long>();
        // The report comes from a second account, not from the family that posted the listing.
        ApiSession reporter(_server->port());
        QVERIFY(reporter.login("09127654321").contains("access_token"));
        QCOMPARE(reporter.post("/market/" + std::to_string(id) + "/report", Json{{"category", "scam"}, {"comment", "پیش‌پرداخت"}})
                     .status,
                 201);
        ConsoleBrowser ava(_console);
        QCOMPARE(ava.signIn("ava", kPassword).status, 303);
        const std::string reports = ava.get("/reports").body;
        // Kept in a variable because the same heading must be on the page now and gone from it
        // once the listing is hidden.
        const std::string heading = "آگهی شماره " + server::toPersianDigits(std::to_string(id));
        QVERIFY(contains(reports, heading));
        QVERIFY(contains(reports, "<strong>کلاهبرداری</strong>"));
        QVERIFY(contains(reports, "<bdi>پیش‌پرداخت</bdi>"));
        QVERIFY(contains(reports, "<bdi>سالم</bdi>"));
        // Here "seen" names the reports rather than a state, and choice "1" takes a ready-made
        // reason, whose text the listings page shows further down.
        const ClientReply hidden = ava.post("/decide", {{"csrf", ava.csrfOf("/reports")}, {"kind", "listing"},
                                                        {"id", std::to_string(id)}, {"action", "hide"}, {"seen", "reports"},
                                                        {"back", "reports"}, {"reason_choice", "1"}, {"reason_text", ""}});
        QCOMPARE(hidden.header("Location"), std::string("/reports?notice=done"));
        const Json market = _author->get("/market").body;
        QVERIFY(std::none_of(market.begin(), market.end(), [id](const Json &m) { return m["id"] == id; }));
        QVERIFY(!contains(ava.get("/reports").body, heading));
        // Found on the listings page by its city and text, and shown again from there.
        const std::string found = ava.get("/listings?city=1&q=" + QUrl::toPercentEncoding("نوزاد").toStdString()).body;
        QVERIFY(contains(found, "<bdi>نشانه‌های کلاهبرداری دارد.</bdi>"));
        // The percent sign must be searched for literally. Taken as a wildcard it would match
        // every listing, this one included.
        QVERIFY(!contains(ava.get("/listings?q=" + QUrl::toPercentEncoding("%").toStdString()).body, "تخت نوزاد"));
        // Showing a listing again needs no reason, but the form still says which state the
        // reviewer saw.
        QCOMPARE(ava.post("/decide", {{"csrf", ava.csrfOf("/listings")}, {"kind", "listing"}, {"id", std::to_string(id)},
                                      {"action", "show"}, {"seen", "hidden"}, {"back", "listings"}})
                     .header("Location"),
                 std::string("/listings?notice=done"));
        // Read from the owner's own listings, which confirms the state itself and not just the
        // notice.
        QCOMPARE(stateOf(id, "/me/listings"), std::string("published"));
    }

    // The fifth attempt has the right password and is refused all the same, so the limit counts
    // attempts before it matters whether they are right.
    void signInIsThrottled()
    {
        ConsoleBrowser browser(_console);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(browser.signIn("ava", "wrong password " + std::to_string(i)).status, 403);
        const ClientReply refused = browser.signIn("ava", kPassword);
        QCOMPARE(refused.status, 429);
        QVERIFY(!refused.header("Retry-After").empty());
        // A refused attempt must not hand out a session, whatever its status says.
        QVERIFY(!browser.cookies().contains("console_session"));
    }

    void aConsoleOthersCanReachNeedsTls()
    {
        const ToolRun run = runServerCommand({"--console-listen", "0.0.0.0:0", "--db", _server->databasePath()});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains("needs --tls-cert and --tls-key"), qPrintable(run.err));
    }

private:
    // Gives the password twice on standard input, as the command asks for it. The caller checks
    // the exit code, so a refusal shows in the test that caused it.
    ToolRun addReviewer(const QString &name)
    {
        return runServerCommand({"reviewers", "add", name, "--db", _server->databasePath()},
                                QByteArray::fromStdString(kPassword + "\n" + kPassword + "\n"));
    }
    // Opens a separate store on the file the running server uses. A test can so see what the
    // server has written, or write past the checks of its API.
    std::unique_ptr<server::Store> openStore() const
    {
        return server::openStore(_server->databasePath().toStdString(), server::seed::catalogue(), server::StoreSettings{1});
    }
    // Returns the new story's id. If the service refused the draft, at() throws for want of an id,
    // so no test goes on with a number that stands for nothing.
    long long submit(const std::string &title) const
    {
        return _author->post("/stories", storyDraft(title)).body.at("id").get<long long>();
    }
    // Looks in the author's own list, where pending and hidden items appear too. An id that is not
    // listed gives an empty string, which equals none of the states the tests expect.
    std::string stateOf(long long id, const std::string &path = "/me/stories") const
    {
        for (const Json &item : _author->get(path).body) {
            if (item["id"] == id)
                return item["state"].get<std::string>();
        }
        return {};
    }
    std::unique_ptr<ServerProcess> _server;
    std::unique_ptr<ApiSession> _author;
    // The console's port, apart from the families' port that _server->port() gives.
    int _console = 0;
};

} // namespace nestara::test

QTEST_GUILESS_MAIN(nestara::test::ServerConsoleTest)
#include "test_server_console.moc"
