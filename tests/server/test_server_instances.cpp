// Two service instances on one database serve a family as one service would: sessions, likes,
// plans and listings live in the database only, and one like per family and story holds under
// concurrent likes through both.

#include "tests/server/server_harness.h"

#include <QtTest>

#include <atomic>
#include <thread>

namespace nestara::test {

namespace {

// Runs two server processes on one database and checks over HTTP that what one stores or counts,
// the other serves. initTestCase launches both before the other slots run, and those slots share
// the two processes and the rows earlier slots left behind, so each signs in with phone numbers of
// its own. A token obtained at one port is handed to a session at the other, which makes one
// family visible through both. Like counts are compared with a reading taken beforehand, not with
// fixed numbers.
std::string likePath(long long storyId)
{
    return "/stories/" + std::to_string(storyId) + "/like";
}

// Looks the story up in the public list and gives -1 when it is not there. A story missing both
// times still fails its test: before is -1, so 0 is expected after one like and -1 is found.
long long likesOf(const ApiSession &session, long long storyId)
{
    for (const Json &story : session.get("/stories").body) {
        if (story["id"] == storyId)
            return story["likes"].get<long long>();
    }
    return -1;
}

} // namespace

class ServerInstancesTest : public QObject {
    Q_OBJECT

private slots:
    // A failed check here makes Qt Test skip the remaining slots, so they can rely on both servers
    // listening.
    void initTestCase()
    {
        // Both start at the same moment on an empty database: only one may migrate and seed it.
        QVERIFY2(_first.launch(), qPrintable(_first.lastError()));
        // The second launch must come before the first wait. Waiting in between would let the
        // first server finish its setup, and the two would no longer meet on an empty database.
        QVERIFY2(_second.launch(), qPrintable(_second.lastError()));
        QVERIFY2(_first.waitUntilListening(), qPrintable(_first.lastError()));
        QVERIFY2(_second.waitUntilListening(), qPrintable(_second.lastError()));
    }

    void startingTogetherSeedsOnce()
    {
        ApiSession family(_first.port());
        QVERIFY(!family.login("09124440001").is_null());
        // No login happens at the second port; the token issued by the first is all this session
        // has.
        ApiSession sameFamily(_second.port(), family.token());
        const Json cities = sameFamily.get("/cities").body;
        QCOMPARE(cities.size(), std::size_t(10));
        // JSON arrays are equal only with the same elements in the same order, so this also
        // compares the order of the stories.
        QCOMPARE(family.get("/stories").body, sameFamily.get("/stories").body);
    }

    void aSessionAndALikeThroughOneHoldInTheOther()
    {
        ApiSession throughFirst(_first.port());
        QCOMPARE(throughFirst.login("09124440002")["is_new_user"], Json(true));
        ApiSession throughSecond(_second.port(), throughFirst.token());
        QCOMPARE(throughSecond.get("/me").status, 200);
        // Starts without a token and signs in by phone at the other instance, so is_new_user is
        // false only if the account made through the first is found.
        ApiSession again(_second.port());
        QCOMPARE(again.login("09124440002")["is_new_user"], Json(false));

        const long long storyId = throughFirst.get("/stories").body[0]["id"].get<long long>();
        // The reading comes from the second instance before the like goes to the first. With 12
        // likes before, the reply to the like must say 13, and so must the second instance's next
        // list.
        const long long before = likesOf(throughSecond, storyId);
        const Json liked = throughFirst.post(likePath(storyId)).body;
        QCOMPARE(liked["likes"], Json(before + 1));
        QCOMPARE(likesOf(throughSecond, storyId), before + 1);
    }

    // A family's club number is its own on every instance, and the next family's is not the next number.
    void aClubNumberIsTheSameOnEveryInstance()
    {
        ApiSession first(_first.port());
        ApiSession next(_first.port());
        QVERIFY(!first.login("09124440101").is_null());
        // The two logins directly follow each other, so a plain counter would give these families
        // neighbouring numbers.
        QVERIFY(!next.login("09124440102").is_null());
        const Json number = first.get("/club/card").body["member_id"];
        QCOMPARE(ApiSession(_second.port(), first.token()).get("/club/card").body["member_id"], number);
        // The difference is signed and both directions are refused: 500 then 501 gives 1, 501 then
        // 500 gives -1.
        const long long gap = next.get("/club/card").body["member_id"].get<long long>() - number.get<long long>();
        QVERIFY2(gap != 1 && gap != -1, std::to_string(gap).c_str());
    }

    // The sign-in quota is the database's: two instances do not allow twice as many, and a
    // restart forgets nothing.
    void signInsAreCountedAcrossInstancesAndRestarts()
    {
        const std::string phone = "09124440077";
        ApiSession throughFirst(_first.port());
        ApiSession throughSecond(_second.port());
        // Five rounds through two instances make ten accepted sign-ins. Each process has seen five
        // of them, so a count kept per process would not refuse the eleventh and twelfth below if
        // its limit were ten.
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(throughFirst.post("/auth/login", Json{{"phone", phone}}).status, 200);
            QCOMPARE(throughSecond.post("/auth/login", Json{{"phone", phone}}).status, 200);
        }
        QCOMPARE(throughFirst.post("/auth/login", Json{{"phone", phone}}).status, 429);
        QCOMPARE(throughSecond.post("/auth/login", Json{{"phone", phone}}).status, 429);

        // The restart would clear a count held in process memory. The port is asked for again
        // afterwards, and the slots that follow need _first running.
        QCOMPARE(_first.stop(), 0);
        QVERIFY2(_first.start(), qPrintable(_first.lastError()));
        QCOMPARE(ApiSession(_first.port()).post("/auth/login", Json{{"phone", phone}}).status, 429);
    }

    void aPlanAndAListingThroughOneAreFoundByTheOther()
    {
        ApiSession throughFirst(_first.port());
        QVERIFY(!throughFirst.login("09124440003").is_null());
        ApiSession throughSecond(_second.port(), throughFirst.token());

        const HttpReply plan = throughFirst.post("/solver/solve", Json{{"message", "مسکن"}, {"barriers", Json::array()}});
        QCOMPARE(plan.status, 200);
        const std::string feedback = "/solver/requests/" + std::to_string(plan.body["request_id"].get<long long>());
        const HttpReply recorded = throughSecond.patch(feedback, Json{{"status", "found_service"}});
        QCOMPARE(recorded.status, 200);
        // The reply must list the status recorded through the second instance ahead of the one
        // sent now, so the first has to read the other's write and add to it.
        QCOMPARE(throughFirst.patch(feedback, Json{{"status", "received_service"}}).body["statuses"],
                 Json({"found_service", "received_service"}));
        // Another family finds no such request through either instance.
        ApiSession stranger(_second.port());
        QVERIFY(!stranger.login("09124440004").is_null());
        QCOMPARE(stranger.patch(feedback, Json{{"status", "found_service"}}).status, 404);

        const Json listing{{"city_id", 7},         {"title", "کالسکه دوقلو"}, {"description", "سالم"},
                           {"category", "toys"},   {"condition", "good"},     {"mode", "sell"},
                           {"price", 1'500'000},   {"contact", "تماس عصرها"}};
        // Crosses in the other direction from the plan: written through the second instance, read
        // through the first. The match is by id because the city may hold other listings.
        const Json item = throughSecond.post("/market", listing).body;
        const Json listed = throughFirst.get("/market?city_id=7").body;
        QVERIFY(std::any_of(listed.begin(), listed.end(), [&](const Json &i) { return i["id"] == item["id"]; }));
    }

    void concurrentLikesThroughBothCountOncePerFamily()
    {
        constexpr int kFamilies = 4;
        constexpr int kLikesEachPerInstance = 6;
        std::vector<ApiSession> families;
        for (int f = 0; f < kFamilies; ++f) {
            // Even families sign in at the first instance and odd ones at the second. The vector
            // is complete before threads start, so the references they take to its elements stay
            // valid.
            families.emplace_back(f % 2 ? _second.port() : _first.port());
            QVERIFY(!families.back().login("0912555000" + std::to_string(f)).is_null());
        }
        const long long storyId = families.front().get("/stories").body[2]["id"].get<long long>();
        const long long before = likesOf(families.front(), storyId);

        // Start gate: each of the 8 threads adds one and spins until all have arrived. Without it
        // early threads could finish their likes before later ones begin, and little would
        // overlap.
        std::atomic<int> ready = 0;
        std::atomic<int> failures = 0;
        std::vector<std::thread> clients;
        for (const ApiSession &family : families) {
            for (const int port : {_first.port(), _second.port()}) {
                // The port is captured by value because the loop variable is gone before the
                // thread ends; family refers to a vector element that outlives the join.
                clients.emplace_back([&, port] {
                    const ApiSession session(port, family.token());
                    ++ready;
                    while (ready < kFamilies * 2)
                        std::this_thread::yield();
                    for (int i = 0; i < kLikesEachPerInstance; ++i) {
                        // A repeated like must also answer 200. Failures are counted here and
                        // checked after the join, since a QCOMPARE inside the lambda would return
                        // from the lambda, not from the test.
                        if (session.post(likePath(storyId)).status != 200)
                            ++failures;
                    }
                });
            }
        }
        for (std::thread &client : clients)
            client.join();
        QCOMPARE(failures.load(), 0);
        // 4 families on 2 instances with 6 likes each send 48 requests, yet the count may rise by
        // 4.
        QCOMPARE(likesOf(families.front(), storyId), before + kFamilies);
        ApiSession observer(_second.port(), families.front().token());
        QCOMPARE(likesOf(observer, storyId), before + kFamilies);
    }

private:
    ServerProcess _first;
    // Members are initialised in declaration order, so _first must stay above _second, which is
    // built from it to use the same database.
    ServerProcess _second{_first};
};

} // namespace nestara::test

QTEST_GUILESS_MAIN(nestara::test::ServerInstancesTest)
#include "test_server_instances.moc"
