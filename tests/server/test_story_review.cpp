// A moderator reviews submitted stories with `nestara-server stories ...` on the server's database.

#include "tests/server/server_harness.h"
#include "tests/server/story_review_tool.h"

#include "server/seed/seed_catalogue.h"
#include "server/storage/open_store.h"

#include <QtTest>

namespace nestara::test {

namespace {

Json story(const std::string &topic, const std::string &title, const std::string &body)
{
    return Json{{"author_alias", "خانواده الف"}, {"topic", topic}, {"title", title}, {"body", body}};
}

// Gives the new story's id, or -1 for every status other than 201, so a refusal can be told from
// an id without a second request.
long long submit(const ApiSession &family, const Json &draft)
{
    const HttpReply reply = family.post("/stories", draft);
    return reply.status == 201 ? reply.body["id"].get<long long>() : -1;
}

// Asks as the family, through the running server, so it tests what families see and not what the
// database holds. The path may carry a topic filter; the title must match in full.
bool listsTitle(const ApiSession &family, const std::string &path, const std::string &title)
{
    const Json stories = family.get(path).body;
    return std::any_of(stories.begin(), stories.end(), [&](const Json &s) { return s["title"] == title; });
}

} // namespace

// Families act over HTTP while the moderator's tool runs on the same database, so each test
// follows a story across both: submitted through the session, decided by the tool, then read back
// through the server. The decisions have to reach a server that keeps running.
class StoryReviewTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and again for each data row, so no story or
    // decision carries over. The port is read only once the server has started, and a failure here
    // skips the test.
    void init()
    {
        _server = std::make_unique<ServerProcess>();
        QVERIFY2(_server->start(), qPrintable(_server->lastError()));
        _family = std::make_unique<ApiSession>(_server->port());
        QVERIFY(_family->login("09121112233").contains("access_token"));
    }

    // The session goes before the server it talks to. Qt Test runs this after a failed test too,
    // so no server process outlives its test.
    void cleanup()
    {
        _family.reset();
        _server.reset();
    }

    void pendingListsSubmittedStoriesWithTheirFirstLine()
    {
        // Nothing waits on a fresh database, so the seeded stories do not count as pending and the
        // single row expected below is the submitted one.
        QVERIFY(runStoryReview(_server->databasePath(), {"pending"}).out.contains("No stories are waiting"));
        const long long id = submit(*_family, story("housing", "اجاره اول", "خط اول داستان\nخط دوم"));
        QVERIFY(id > 0);

        const ToolRun run = runStoryReview(_server->databasePath(), {"pending"});
        QCOMPARE(run.exitCode, 0);
        // Skipping empty parts drops the piece after the final line break, which leaves two lines:
        // the heading and one story. The second line of the body must not appear.
        const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral("id\ttopic\ttitle\tfirst line"));
        QCOMPARE(lines[1], QString::number(id) + QStringLiteral("\thousing\tاجاره اول\tخط اول داستان"));
    }

    void approvedStoryIsListedUnderItsTopicOnly()
    {
        const long long id = submit(*_family, story("housing", "خانه کوچک", "متن"));
        // Checked before the decision, so the later listing can only come from the approval.
        QVERIFY(!listsTitle(*_family, "/stories?topic=housing", "خانه کوچک"));

        const ToolRun run = runStoryReview(_server->databasePath(), {"approve", QString::number(id)});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.contains("approved"));
        // The running server sees the decision at once.
        QVERIFY(listsTitle(*_family, "/stories?topic=housing", "خانه کوچک"));
        QVERIFY(listsTitle(*_family, "/stories", "خانه کوچک"));
        QVERIFY(!listsTitle(*_family, "/stories?topic=economy", "خانه کوچک"));
        QVERIFY(!runStoryReview(_server->databasePath(), {"pending"}).out.contains("خانه کوچک"));
        // Approved stories take likes like every other.
        const HttpReply liked = _family->post("/stories/" + std::to_string(id) + "/like");
        QCOMPARE(liked.status, 200);
        // The count starts at zero for a new story, so the first like makes it 1.
        QCOMPARE(liked.body["likes"], Json(1));
    }

    void anAliasThatShowsNothingIsSignedAnonymously_data()
    {
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << QString() << QStringLiteral("یک خانواده");
        // Neither this character nor the braille blank in the next row is Unicode white space, so
        // plain trimming would leave both in place and the story would appear to have no author.
        QTest::newRow("a lone zero-width non-joiner") << QStringLiteral("\u200c") << QStringLiteral("یک خانواده");
        QTest::newRow("spaces and a blank braille pattern") << QStringLiteral(" \u2800 ") << QStringLiteral("یک خانواده");
        // Only the outer spaces go; the one between the two words stays.
        QTest::newRow("a name between spaces") << QStringLiteral("  مادر سارا ") << QStringLiteral("مادر سارا");
    }

    void anAliasThatShowsNothingIsSignedAnonymously()
    {
        QFETCH(QString, alias);
        QFETCH(QString, shown);
        Json draft = story("education", "مدرسه", "متن");
        draft["author_alias"] = alias.toStdString();
        const long long id = submit(*_family, draft);
        QVERIFY(id > 0);
        QCOMPARE(runStoryReview(_server->databasePath(), {"approve", QString::number(id)}).exitCode, 0);
        const Json stories = _family->get("/stories?topic=education").body;
        // Found by id because the topic's list may hold other stories, and the alias is the very
        // thing under test.
        const auto mine = std::find_if(stories.begin(), stories.end(), [id](const Json &s) { return s["id"] == id; });
        QVERIFY(mine != stories.end());
        QCOMPARE(QString::fromStdString((*mine)["author_alias"].get<std::string>()), shown);
    }

    void rejectedStoryIsNeverListed()
    {
        const long long id = submit(*_family, story("worries", "نگرانی", "متن"));
        QCOMPARE(runStoryReview(_server->databasePath(), {"reject", QString::number(id)}).exitCode, 0);
        QVERIFY(!listsTitle(*_family, "/stories", "نگرانی"));
        QVERIFY(!runStoryReview(_server->databasePath(), {"pending"}).out.contains("نگرانی"));
        // Rejecting takes back an earlier approval too.
        const long long other = submit(*_family, story("worries", "دومی", "متن"));
        // The approval's exit code is checked as well, so that the rejection really meets an
        // approved story and not one still waiting.
        QCOMPARE(runStoryReview(_server->databasePath(), {"approve", QString::number(other)}).exitCode, 0);
        QCOMPARE(runStoryReview(_server->databasePath(), {"reject", QString::number(other)}).exitCode, 0);
        QVERIFY(!listsTitle(*_family, "/stories?topic=worries", "دومی"));
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        // Exit code 1 is for a well-formed command whose story does not exist, 2 for a command
        // line that cannot be understood. "12abc" belongs to the second kind: it is refused whole,
        // not read as 12.
        QTest::newRow("unknown id approved") << QStringList{"approve", "999999"} << 1 << "no story has the id 999999";
        QTest::newRow("unknown id rejected") << QStringList{"reject", "424242"} << 1 << "no story has the id 424242";
        QTest::newRow("id not a number") << QStringList{"approve", "12abc"} << 2 << "not a story id: 12abc";
        QTest::newRow("id missing") << QStringList{"approve"} << 2 << "approve takes one story id";
        QTest::newRow("unknown action") << QStringList{"publish", "1"} << 2 << "unknown action publish";
    }

    void refusals()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const ToolRun run = runStoryReview(_server->databasePath(), arguments);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // Refusals go to the error stream alone, so a script reading the output never takes a
        // message for a result.
        QVERIFY(run.out.isEmpty());
    }

    // On PostgreSQL too: a database name that does not exist is named, not created.
    void missingDatabaseIsRefusedAndNotCreated()
    {
        // Adding to the real name gives something usable both as a file path and as a database
        // name, yet different from the database the server has open.
        const QString missing = _server->databasePath() + QStringLiteral("_missing");
        const ToolRun run = runStoryReview(missing, {"pending"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("no database at"), qPrintable(run.err));
        // SQLite by default creates a missing file when it opens one, so a mistyped path could
        // leave an empty database behind; the file's absence shows that the tool stopped first.
        QVERIFY(!QFile::exists(missing));
    }

    // The service refuses control characters at submission; a story stored before it did (or
    // written into the database by other means) still never reaches the terminal with them.
    void storyTextCannotControlTheTerminal()
    {
        // A result of -1 means the service did not answer 201, so the same title has to be stored
        // another way below.
        QCOMPARE(submit(*_family, story("economy", "عنوان\x1b[2Jپاک", "بدنه")), -1);
        const Json me = _family->get("/me").body;
        QVERIFY(me.contains("id"));
        {
            // Opens the store directly, beside the running server, which goes around the check
            // made on HTTP submissions. The story still needs an existing author, hence the id
            // from /me. The inner block closes this store before the tool opens the database.
            const auto store = server::openStore(_server->databasePath().toStdString(), server::seed::catalogue(), {});
            // The title holds the terminal sequence that clears the screen; the body starts with
            // one that sets the window title and ends in a BEL character.
            store->submitStory(me["id"].get<server::Id>(),
                               server::StoryDraft{"خانواده الف", "economy", "عنوان\x1b[2Jپاک", "\x1b]0;title\x07بدنه"});
        }
        const ToolRun run = runStoryReview(_server->databasePath(), {"pending"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(!run.out.contains(QChar(0x1b)));
        QVERIFY(!run.out.contains(QChar(0x07)));
        // The escape character has turned into a space and the rest of the sequence, "[2J", stays
        // as harmless plain text, so the moderator still sees that something odd was submitted.
        QVERIFY(run.out.contains(QStringLiteral("عنوان [2Jپاک")));
    }

private:
    std::unique_ptr<ServerProcess> _server;
    std::unique_ptr<ApiSession> _family;
};

} // namespace nestara::test

QTEST_GUILESS_MAIN(nestara::test::StoryReviewTest)
#include "test_story_review.moc"
