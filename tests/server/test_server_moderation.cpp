// What families post is looked after: the states of stories and listings, reports, a family's own
// posts and removing a listing, on the real service and its store (SQLite or PostgreSQL).

#include "tests/server/http_client.h"
#include "tests/server/server_harness.h"
#include "tests/server/story_review_tool.h"

#include "server/seed/seed_catalogue.h"
#include "server/storage/open_store.h"

#include <QtTest>

namespace nestara::test {

namespace {

using server::DecisionAction;
using server::DecisionOutcome;
using server::ItemKind;

// A complete, valid listing body that the tests post unchanged. Its title and description are
// compared word for word in reportsAreOnePerFamilyWithTheTextKept, so a change here has to be made
// there too.
const Json kListing{{"city_id", 1},      {"title", "کالسکه دوقلو"}, {"description", "کم‌کار"}, {"category", "stroller"},
                    {"condition", "good"}, {"mode", "sell"},         {"price", 1200000},        {"contact", "09120000000"}};

// The body is built from the title, so two drafts with different titles also differ in their text.
Json storyDraft(const std::string &title)
{
    return Json{{"author_alias", "مادر سارا"}, {"topic", "housing"}, {"title", title}, {"body", "متن " + title}};
}

// Opens the running server's own database a second time, from the test process. Reviewers'
// decisions go in this way while families use HTTP, so a test also shows that the server sees what
// another process has written.
std::unique_ptr<server::Store> openStoreOf(const ServerProcess &server)
{
    return server::openStore(server.databasePath().toStdString(), server::seed::catalogue(), server::StoreSettings{1});
}

// The optional `seen` is the state the reviewer believed the item was in. Left empty, the decision
// is judged on the item's present state alone; given, it is answered with AlreadyDecided once the
// item has moved on. The reviewer's name is fixed because the log test compares it.
server::Decision decision(ItemKind kind, server::Id id, DecisionAction action, std::optional<std::string> seen = {})
{
    return server::Decision{kind, id, action, "دلیل آزمون", {server::Actor::Kind::Reviewer, "ava"}, std::move(seen)};
}

// Gives -1 for any status but 201, so a refused post shows up in the caller's next check instead
// of as an exception from a missing "id".
long long idOf(const HttpReply &reply)
{
    return reply.status == 201 ? reply.body.at("id").get<long long>() : -1;
}

bool lists(const HttpReply &reply, long long id)
{
    return std::any_of(reply.body.begin(), reply.body.end(), [id](const Json &item) { return item["id"] == id; });
}

// Finds one item in a family's own list, which still holds hidden and rejected items that the
// public lists leave out. Gives a JSON null when the id is not there.
Json mine(const ApiSession &family, const std::string &path, long long id)
{
    for (const Json &item : family.get(path).body) {
        if (item["id"] == id)
            return item;
    }
    return nullptr;
}

} // namespace

// Runs each test, and each data row, against a newly started server with four signed-in families.
// Families post, report and remove over HTTP, reviewers decide through a store opened on the same
// database, and the result is read back from whichever side would show it. Some tests compare
// whole lists, such as exactly two stories for the first family, so they count on nothing being
// left over from the test before.
class ServerModerationTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        _server = std::make_unique<ServerProcess>();
        QVERIFY2(_server->start(), qPrintable(_server->lastError()));
        // One author and three reporters are the most a test needs, as the third report is the one
        // that hides a listing. The index is the last digit of the phone number: _families[2]
        // signs in as 09120000002.
        for (int i = 0; i < 4; ++i) {
            _families.push_back(std::make_unique<ApiSession>(_server->port()));
            QVERIFY(_families.back()->login("0912000000" + std::to_string(i)).contains("access_token"));
        }
    }

    void cleanup()
    {
        // The sessions go before the server they talk to. The vector has to be emptied because
        // init() appends to it; otherwise _families[0] would still be a session with the previous
        // server.
        _families.clear();
        _server.reset();
    }

    // Each row walks an item from its first state through `path`, then takes `action`.
    void stateMachine_data()
    {
        QTest::addColumn<bool>("story");
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QString>("action");
        // When true, another family reports the item after `path` and before `action`.
        QTest::addColumn<bool>("reported");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("state");
        // Turns each value into the type its column was declared with, since QFETCH reads it back
        // as exactly that type. The outcome travels as an int and is compared as one.
        const auto row = [](const char *name, bool story, QStringList path, const char *action, bool reported,
                            DecisionOutcome outcome, const char *state) {
            QTest::newRow(name) << story << path << QString(action) << reported << static_cast<int>(outcome)
                                << QString(state);
        };
        using O = DecisionOutcome;
        // A story starts out pending, and from there only approve and reject are allowed. A
        // refused action has to leave the state as it was, which is why the NotAllowed rows name
        // the state before the action.
        row("pending story approved", true, {}, "approve", false, O::Done, "approved");
        row("pending story rejected", true, {}, "reject", false, O::Done, "rejected");
        row("pending story not hidden", true, {}, "hide", false, O::NotAllowed, "pending");
        row("pending story not shown", true, {}, "show", false, O::NotAllowed, "pending");
        row("approved story hidden", true, {"approve"}, "hide", false, O::Done, "hidden");
        row("approval taken back", true, {"approve"}, "reject", false, O::Done, "rejected");
        row("approved story not approved again", true, {"approve"}, "approve", false, O::NotAllowed, "approved");
        // Show leads back to approved, not to pending: approve, hide, show ends where approve left
        // it. The next row checks that approve is no second way out of hidden.
        row("hidden story shown again", true, {"approve", "hide"}, "show", false, O::Done, "approved");
        row("hidden story not approved", true, {"approve", "hide"}, "approve", false, O::NotAllowed, "hidden");
        row("rejected story stays rejected", true, {"reject"}, "approve", false, O::NotAllowed, "rejected");
        // Dismiss depends on open reports, not on the state alone. The same approved story gives
        // Done with a report and NotAllowed without one, and stays approved both times.
        row("reports on a story dismissed", true, {"approve"}, "dismiss", true, O::Done, "approved");
        row("nothing to dismiss on a story", true, {"approve"}, "dismiss", false, O::NotAllowed, "approved");
        // A listing is published as soon as it is posted, with no review first. Approve and reject
        // therefore have no meaning for it, and only hide, show and dismiss can succeed.
        row("listing hidden", false, {}, "hide", false, O::Done, "hidden");
        row("hidden listing shown again", false, {"hide"}, "show", false, O::Done, "published");
        row("published listing not shown", false, {}, "show", false, O::NotAllowed, "published");
        row("listing not approved", false, {}, "approve", false, O::NotAllowed, "published");
        row("listing not rejected", false, {}, "reject", false, O::NotAllowed, "published");
        row("reports on a listing dismissed", false, {}, "dismiss", true, O::Done, "published");
        row("nothing to dismiss on a listing", false, {}, "dismiss", false, O::NotAllowed, "published");
        row("hidden listing not hidden again", false, {"hide"}, "hide", false, O::NotAllowed, "hidden");
    }

    void stateMachine()
    {
        QFETCH(bool, story);
        QFETCH(QStringList, path);
        QFETCH(QString, action);
        QFETCH(bool, reported);
        QFETCH(int, outcome);
        QFETCH(QString, state);
        const ApiSession &author = *_families[0];
        const long long id = idOf(story ? author.post("/stories", storyDraft("گذر")) : author.post("/market", kListing));
        QVERIFY(id > 0);
        const ItemKind kind = story ? ItemKind::Story : ItemKind::Listing;
        const auto store = openStoreOf(*_server);
        // Each step on the way must succeed, or the final action would be tried from a state other
        // than the one the row describes.
        for (const QString &step : path)
            QCOMPARE(store->decide(decision(kind, id, *server::actionFrom(step.toStdString()))), DecisionOutcome::Done);
        // The report comes after the path because a story can be reported only once it is
        // approved; a pending one answers 404. A single report is too few to hide the item by
        // itself.
        if (reported)
            QCOMPARE(_families[1]->post((story ? "/stories/" : "/market/") + std::to_string(id) + "/report",
                                        Json{{"category", "spam"}}).status, 201);
        const auto taken = server::actionFrom(action.toStdString());
        QVERIFY(taken);
        // No seen state is passed, so a refusal here comes from the rules between states and not
        // from an outdated view.
        QCOMPARE(static_cast<int>(store->decide(decision(kind, id, *taken))), outcome);
        const Json own = mine(author, story ? "/me/stories" : "/me/listings", id);
        QCOMPARE(QString::fromStdString(own.at("state").get<std::string>()), state);
    }

    // Two reviewers look at one pending story; the second decides on what is no longer there.
    void theSecondOfTwoReviewersIsToldItWasDecided()
    {
        const long long id = idOf(_families[0]->post("/stories", storyDraft("دو داور")));
        const auto store = openStoreOf(*_server);
        QCOMPARE(store->decide(decision(ItemKind::Story, id, DecisionAction::Approve, "pending")), DecisionOutcome::Done);
        // Rejecting an approved story is otherwise allowed, as the row "approval taken back"
        // shows. It is refused here only because the reviewer saw "pending" while the story is now
        // "approved".
        QCOMPARE(store->decide(decision(ItemKind::Story, id, DecisionAction::Reject, "pending")),
                 DecisionOutcome::AlreadyDecided);
        QCOMPARE(store->decide(decision(ItemKind::Story, 987654, DecisionAction::Approve, "pending")),
                 DecisionOutcome::NoSuchItem);
        // The first decision stands, and only it is in the log.
        QCOMPARE(mine(*_families[0], "/me/stories", id)["state"], Json("approved"));
        const auto log = store->moderationLog(10);
        // Exactly one entry for this story means the refused rejection was not logged. It also
        // makes sure the log is not empty before front() is used.
        QCOMPARE(std::count_if(log.begin(), log.end(), [id](const server::LogEntry &e) { return e.itemId == id; }), 1);
        QCOMPARE(log.front().action, DecisionAction::Approve);
        QCOMPARE(log.front().actor.name, std::string("ava"));
        QCOMPARE(log.front().itemTitle, std::string("دو داور"));
    }

    void myStoriesShowStateAndReasonNewestFirst()
    {
        const ApiSession &author = *_families[0];
        const long long first = idOf(author.post("/stories", storyDraft("اول")));
        const long long second = idOf(author.post("/stories", storyDraft("دوم")));
        // The rejection goes through the review tool, so its exit code, the stored reason and what
        // the author later reads are checked together.
        QCOMPARE(runStoryReview(_server->databasePath(), {"reject", QString::number(first), "--reason", "نام همسایه آمده است."})
                     .exitCode,
                 0);
        const HttpReply reply = author.get("/me/stories");
        QCOMPARE(reply.status, 200);
        QCOMPARE(headerValue(reply.headers, "Cache-Control"), std::string("no-store"));
        QCOMPARE(reply.body.size(), std::size_t(2));
        QCOMPARE(reply.body[0]["id"], Json(second));
        std::vector<std::string> keys;
        for (const auto &[key, value] : reply.body[0].items())
            keys.push_back(key);
        // The comparison covers the order of the keys as well as their names, so adding, renaming
        // or moving a field in the reply fails here.
        QCOMPARE(keys, (std::vector<std::string>{"id", "author_alias", "topic", "title", "body", "children_count",
                                                 "likes", "state", "reason"}));
        QCOMPARE(reply.body[0]["state"], Json("pending"));
        QCOMPARE(reply.body[0]["reason"], Json(nullptr));
        QCOMPARE(reply.body[1]["state"], Json("rejected"));
        QCOMPARE(reply.body[1]["reason"], Json("نام همسایه آمده است."));
        // Only the family's own.
        QCOMPARE(_families[1]->get("/me/stories").body, Json::array());
        QVERIFY(!lists(author.get("/stories"), first));
    }

    void reportsAreOnePerFamilyWithTheTextKept()
    {
        const long long id = idOf(_families[0]->post("/market", kListing));
        const std::string path = "/market/" + std::to_string(id) + "/report";
        // The spaces around the comment are deliberate: the stored comment is expected without
        // them.
        const HttpReply first = _families[1]->post(path, Json{{"category", "scam"}, {"comment", "  پیش‌پرداخت خواست "}});
        QCOMPARE(first.status, 201);
        QCOMPARE(first.body, (Json{{"id", id}, {"reported", true}}));
        // A second report by the same family gets the same answer as the first but changes
        // nothing. The store still holds one report, with the category "scam" and not "spam".
        const HttpReply again = _families[1]->post(path, Json{{"category", "spam"}});
        QCOMPARE(again.status, 201);
        QCOMPARE(again.body, first.body);

        const auto items = openStoreOf(*_server)->reportedItems();
        const auto item = std::find_if(items.begin(), items.end(), [id](const server::ReportedItem &i) { return i.id == id; });
        QVERIFY(item != items.end());
        QCOMPARE(item->reports.size(), std::size_t(1));
        QCOMPARE(item->reports[0].category, std::string("scam"));
        QCOMPARE(item->reports[0].comment, std::string("پیش‌پرداخت خواست"));
        // The report carries the listing's title and text with it, so a reviewer can read what was
        // reported from the report itself.
        QCOMPARE(item->reports[0].keptTitle, std::string("کالسکه دوقلو"));
        QCOMPARE(item->reports[0].keptText, std::string("کم‌کار"));
        // One family's reports, however many, never hide a listing.
        QVERIFY(lists(_families[2]->get("/market"), id));
    }

    void aListingReportedByThreeFamiliesIsHiddenUntilReviewed()
    {
        const ApiSession &author = *_families[0];
        const long long id = idOf(author.post("/market", kListing));
        const std::string path = "/market/" + std::to_string(id) + "/report";
        // Each family looks at the market before it reports. The listing must therefore still be
        // there after no, one and two reports, and only the third may take it away.
        for (int family = 1; family <= 3; ++family) {
            QVERIFY(lists(_families[family]->get("/market"), id));
            QCOMPARE(_families[family]->post(path, Json{{"category", "scam"}}).status, 201);
        }
        QVERIFY(!lists(author.get("/market"), id));
        const Json own = mine(author, "/me/listings", id);
        QCOMPARE(own["state"], Json("hidden"));
        QCOMPARE(own["reason"], Json("این آگهی تا بررسی گزارش‌ها پنهان است."));
        // Hidden, it can be reported no more; the reports wait for a reviewer, who may dismiss them.
        QCOMPARE(_families[0]->post(path, Json{{"category", "scam"}}).status, 404);
        const auto store = openStoreOf(*_server);
        // The automatic hiding is logged like a decision, with the reports as its actor in place
        // of a reviewer.
        QCOMPARE(store->moderationLog(1).front().actor.kind, server::Actor::Kind::Reports);
        server::Decision dismiss = decision(ItemKind::Listing, id, DecisionAction::Dismiss);
        // With this flag set, dismissing also puts the hidden listing back on the market and
        // clears its reason. A second dismissal then finds the matter settled and gets
        // AlreadyDecided, where the rows of stateMachine, without the flag, get NotAllowed.
        dismiss.onReports = true;
        QCOMPARE(store->decide(dismiss), DecisionOutcome::Done);
        QVERIFY(lists(author.get("/market"), id));
        QCOMPARE(mine(author, "/me/listings", id)["reason"], Json(nullptr));
        QCOMPARE(store->decide(dismiss), DecisionOutcome::AlreadyDecided);
    }

    void reportRefusals_data()
    {
        // The words of the target steer the test: "story" or "listing" picks the kind, and what
        // stands before it picks the state the item is brought to. An empty detail means the exact
        // wording is not compared.
        QTest::addColumn<QString>("target"); // what is reported
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("detail");
        const QString story = QStringLiteral("این تجربه پیدا نشد.");
        const QString listing = QStringLiteral("این آگهی پیدا نشد.");
        const QByteArray spam = R"({"category":"spam"})";
        QTest::newRow("missing story") << "missing story" << spam << 404 << story;
        QTest::newRow("pending story") << "pending story" << spam << 404 << story;
        QTest::newRow("rejected story") << "rejected story" << spam << 404 << story;
        QTest::newRow("hidden story") << "hidden story" << spam << 404 << story;
        QTest::newRow("missing listing") << "missing listing" << spam << 404 << listing;
        QTest::newRow("hidden listing") << "hidden listing" << spam << 404 << listing;
        QTest::newRow("removed listing") << "removed listing" << spam << 404 << listing;
        // From here on the target can be reported, so a refusal can come only from the body.
        QTest::newRow("unknown category") << "listing" << QByteArray(R"({"category":"boring"})") << 422 << QString();
        QTest::newRow("no category") << "listing" << QByteArray(R"({"comment":"x"})") << 422 << QString();
        // The body is joined from an opening, a run of letters and a closing quote and brace. 501
        // letters are refused and 500, in the next row, are accepted, so the bound itself is
        // allowed.
        QTest::newRow("comment too long") << "story"
                                          << QByteArray(R"({"category":"other","comment":")") + QByteArray(501, 'a') + "\"}"
                                          << 422 << QString();
        QTest::newRow("comment at its bound") << "story"
                                              << QByteArray(R"({"category":"other","comment":")") + QByteArray(500, 'a') + "\"}"
                                              << 201 << QString();
        // The bytes after the first escapes are written as escapes too, because a hex escape in
        // C++ takes in every hex digit that follows it.
        QTest::newRow("comment reorders text") << "story"
                                               << QByteArray("{\"category\":\"other\",\"comment\":\"\xe2\x80\xae\x62\x61\"}")
                                               << 422 << QString();
        QTest::newRow("null comment") << "listing" << QByteArray(R"({"category":"private_information","comment":null})")
                                      << 201 << QString();
    }

    void reportRefusals()
    {
        QFETCH(QString, target);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, detail);
        const ApiSession &author = *_families[0];
        const auto store = openStoreOf(*_server);
        const bool isStory = target.contains(QStringLiteral("story"));
        // An id that no item is expected to have; the "missing" rows keep it and post nothing.
        long long id = 987654;
        if (!target.startsWith(QStringLiteral("missing")))
            id = idOf(isStory ? author.post("/stories", storyDraft("گزارش")) : author.post("/market", kListing));
        const ItemKind kind = isStory ? ItemKind::Story : ItemKind::Listing;
        // A hidden story has to be approved first, since a pending one cannot be hidden. A listing
        // skips this step because it starts out published.
        if (target == "story" || target == "hidden story")
            QCOMPARE(store->decide(decision(kind, id, DecisionAction::Approve)), DecisionOutcome::Done);
        if (target == "rejected story")
            QCOMPARE(store->decide(decision(kind, id, DecisionAction::Reject)), DecisionOutcome::Done);
        if (target.startsWith(QStringLiteral("hidden")))
            QCOMPARE(store->decide(decision(kind, id, DecisionAction::Hide)), DecisionOutcome::Done);
        if (target == "removed listing")
            QCOMPARE(author.send("DELETE", "/market/" + std::to_string(id), "").status, 204);

        const std::string path = (isStory ? "/stories/" : "/market/") + std::to_string(id) + "/report";
        // The body is sent as raw text so that the broken ones reach the server just as the row
        // wrote them.
        const HttpReply reply = _families[1]->send("POST", path, body.toStdString());
        QCOMPARE(reply.status, status);
        if (!detail.isEmpty())
            QCOMPARE(QString::fromStdString(reply.body.at("detail").get<std::string>()), detail);
        if (status == 422)
            QVERIFY(isPersianText(reply.body.at("detail").get<std::string>()));
        // Signed out, nothing is reported.
        QCOMPARE(ApiSession(_server->port()).send("POST", path, body.toStdString()).status, 401);
    }

    void aFamilyRemovesItsOwnListingOnly()
    {
        const ApiSession &author = *_families[0];
        const long long id = idOf(author.post("/market", kListing));
        // The second listing has the same content as the first, so only its id can keep it from
        // being removed along with it.
        const long long kept = idOf(author.post("/market", kListing));
        const std::string path = "/api/v1/market/" + std::to_string(id);
        // Uses the plain HTTP client instead of ApiSession::send so that the headers and the
        // unparsed body can be checked. The path therefore needs its /api/v1 prefix and the token
        // has to be added by hand.
        const auto remove = [&](const ApiSession &family) {
            return httpRequest(_server->port(), "DELETE", path, {{"Authorization", "Bearer " + *family.token()}});
        };
        // Another family's listing is answered just like one that does not exist, and it stays on
        // the market.
        const ClientReply foreign = remove(*_families[1]);
        QCOMPARE(foreign.status, 404);
        QCOMPARE(Json::parse(foreign.body)["detail"], Json("این آگهی پیدا نشد."));
        QVERIFY(lists(author.get("/market"), id));

        const ClientReply removed = remove(author);
        QCOMPARE(removed.status, 204);
        QVERIFY(removed.body.empty());
        // A 204 reply has no content, so it must not name a content type either.
        QVERIFY(removed.header("Content-Type").empty());
        QCOMPARE(remove(author).status, 404);
        QCOMPARE(author.send("DELETE", "/market/987654", "").status, 404);
        QVERIFY(!lists(author.get("/market"), id));
        QVERIFY(!lists(author.get("/me/listings"), id));
        QVERIFY(lists(author.get("/me/listings"), kept));
        QVERIFY(lists(author.get("/market"), kept));

        const Json own = mine(author, "/me/listings", kept);
        std::vector<std::string> keys;
        for (const auto &[key, value] : own.items())
            keys.push_back(key);
        QCOMPARE(keys, (std::vector<std::string>{"id", "city_id", "title", "description", "category", "condition", "mode",
                                                 "price", "contact", "state", "reason"}));
        QCOMPARE(own["state"], Json("published"));
    }

private:
    std::unique_ptr<ServerProcess> _server;
    // By convention in these tests, index 0 is the author and the others are the readers and
    // reporters.
    std::vector<std::unique_ptr<ApiSession>> _families;
};

} // namespace nestara::test

QTEST_GUILESS_MAIN(nestara::test::ServerModerationTest)
#include "test_server_moderation.moc"
