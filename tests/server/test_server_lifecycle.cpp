// What outlives a restart, a clean stop on SIGTERM, and many clients at once.

#include "tests/server/server_harness.h"

#include <QtTest>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

namespace nestara::test {

namespace {

// Checks one server process across a restart and under parallel load. Each slot starts a
// ServerProcess of its own, so the two share no stored rows. The first stores several kinds of
// data, stops the server, starts the same object again and reads everything back with the old
// token. The second signs its clients in, takes baseline counts, lets the threads run and compares
// totals after the join. Both end by requiring exit code 0 from stop().
Json listing(int cityId, const std::string &title)
{
    return Json{{"city_id", cityId}, {"title", title},   {"description", "سالم"}, {"category", "toys"},
                {"condition", "good"}, {"mode", "sell"}, {"price", 250000},      {"contact", "تماس عصرها"}};
}

// Compares ids as JSON values; an empty list gives false.
bool containsId(const Json &items, const Json &id)
{
    return std::any_of(items.begin(), items.end(), [&](const Json &item) { return item["id"] == id; });
}

} // namespace

class ServerLifecycleTest : public QObject {
    Q_OBJECT

private slots:
    void restartKeepsEverythingTheFamilyStored()
    {
        // One object serves both starts, so the second start finds the database the first one
        // left.
        ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.lastError()));
        ApiSession family(server.port());
        QCOMPARE(family.login("09123334455")["is_new_user"], Json(true));
        QCOMPARE(family.patch("/me", Json{{"name", "خانواده نمونه"}}).status, 200);
        QCOMPARE(family.put("/me/family", sampleProfile(4)).status, 200);
        const Json item = family.post("/market", listing(4, "دوچرخه کودک")).body;
        // Taken by its place in the list. The likes are compared after the restart at the same
        // index, so the order of stories has to survive too.
        const Json story = family.get("/stories").body[1];
        const Json liked = family.post("/stories/" + std::to_string(story["id"].get<long long>()) + "/like").body;
        const long long requestId =
            family.post("/solver/solve", Json{{"message", "مسکن"}, {"barriers", Json::array()}}).body["request_id"];
        const std::string feedback = "/solver/requests/" + std::to_string(requestId);
        QCOMPARE(family.patch(feedback, Json{{"status", "found_service"}}).status, 200);
        QCOMPARE(family.post("/stories", Json{{"author_alias", "ما"}, {"topic", "economy"}, {"title", "در انتظار"},
                                              {"body", "هنوز بررسی نشده"}})
                     .status,
                 201);
        // Counted after the new story was submitted, so the comparison after the restart shows
        // that restarting neither drops a story nor publishes the waiting one.
        const std::size_t publishedStories = family.get("/stories").body.size();

        QCOMPARE(server.stop(), 0); // a clean exit on SIGTERM
        QVERIFY(server.output().contains("stopped"));
        QVERIFY2(server.start(), qPrintable(server.lastError()));

        ApiSession again(server.port(), family.token()); // the old token still signs in
        QCOMPARE(again.get("/me").body["name"], Json("خانواده نمونه"));
        QCOMPARE(again.get("/me/family").body, sampleProfile(4));
        QVERIFY(containsId(again.get("/market?city_id=4").body, item["id"]));
        const Json storyNow = again.get("/stories").body[1];
        QCOMPARE(storyNow["likes"], liked["likes"]);
        // The first status was sent before the restart and the second is sent now; the reply holds
        // both only if the request and its feedback were stored.
        QCOMPARE(again.patch(feedback, Json{{"status", "received_service"}}).body["statuses"],
                 Json({"found_service", "received_service"}));
        QCOMPARE(again.get("/stories").body.size(), publishedStories);

        // A session without the token, so the account must be found by its phone number.
        ApiSession relogin(server.port());
        QCOMPARE(relogin.login("09123334455")["is_new_user"], Json(false));
        QCOMPARE(server.stop(), 0);
    }

    void concurrentClientsLoseNothing()
    {
        // 8 clients with 25 requests each make 200. The kind is i % 5, so each client sends five
        // of every kind: 40 listings, 40 likes and 40 profiles in total.
        constexpr int kClients = 8;
        constexpr int kRequestsEach = 25;
        ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.lastError()));

        std::vector<ApiSession> sessions;
        for (int c = 0; c < kClients; ++c) {
            // All logins finish before a thread starts, and the vector does not grow afterwards,
            // so each thread can hold a reference to its own session. The phone number takes one
            // digit from c, which keeps its length while kClients is at most 10.
            sessions.emplace_back(server.port());
            QVERIFY(!sessions.back().login("0913000000" + std::to_string(c)).is_null());
        }
        const Json story = sessions.front().get("/stories").body[0];
        const std::string like = "/stories/" + std::to_string(story["id"].get<long long>()) + "/like";
        // Baseline for the count at the end, since the city may already have listings.
        const std::size_t listingsBefore = sessions.front().get("/market?city_id=10").body.size();

        std::atomic<int> failures = 0;
        // Guards firstFailure, which several threads may write. The main thread reads it without
        // the lock, but after joining them all.
        std::mutex firstFailureMutex;
        std::string firstFailure;
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c) {
            clients.emplace_back([&, c] {
                const ApiSession &session = sessions[static_cast<std::size_t>(c)];
                for (int i = 0; i < kRequestsEach; ++i) {
                    HttpReply reply;
                    switch (i % 5) {
                    case 0: reply = session.post("/market", listing(10, "آگهی " + std::to_string(c) + "-" + std::to_string(i))); break;
                    case 1: reply = session.get("/services?city_id=1&category=health"); break;
                    case 2: reply = session.post(like); break;
                    case 3: {
                        Json profile = sampleProfile(10);
                        // Runs through i = 3, 8, 13, 18, 23, which store 0, 1, 2, 3, 4. Each
                        // client sends its requests one after another, so 4 must be the value
                        // left.
                        profile["children_count"] = i / 5;
                        reply = session.put("/me/family", profile);
                        break;
                    }
                    default: reply = session.get("/benefits?eligible_only=true"); break;
                    }
                    // Accepts the whole 2xx range because the kinds of request answer with
                    // different success codes.
                    if (reply.status < 200 || reply.status >= 300) {
                        ++failures;
                        std::lock_guard lock(firstFailureMutex);
                        if (firstFailure.empty())
                            firstFailure = std::to_string(reply.status) + " " + reply.body.dump();
                    }
                }
            });
        }
        for (std::thread &client : clients)
            client.join();
        QVERIFY2(failures == 0, firstFailure.c_str());

        // Every write arrived once.
        const Json listings = sessions.front().get("/market?city_id=10").body;
        // 8 clients times 25 / 5 listings is 40 more than before. The count alone could hide one
        // lost and one doubled, so the titles are checked as well.
        QCOMPARE(listings.size(), listingsBefore + kClients * (kRequestsEach / 5));
        std::set<std::string> titles;
        for (const Json &item : listings)
            titles.insert(item["title"].get<std::string>());
        for (int c = 0; c < kClients; ++c) {
            // Steps through 0, 5, 10, 15, 20, the values of i that took case 0 above; the titles
            // must be built in exactly the same way.
            for (int i = 0; i < kRequestsEach; i += 5)
                QVERIFY(titles.count("آگهی " + std::to_string(c) + "-" + std::to_string(i)));
        }
        // Each family liked the story five times, 40 requests in all, and the count may rise by 8.
        // The starting value comes from the copy read before the threads began.
        QCOMPARE(sessions.front().get("/stories").body[0]["likes"], Json(story["likes"].get<long long>() + kClients));
        for (const ApiSession &session : sessions)
            QCOMPARE(session.get("/me/family").body["children_count"], Json(4)); // the last write of each client
        QCOMPARE(server.stop(), 0);
    }
};

} // namespace nestara::test

QTEST_GUILESS_MAIN(nestara::test::ServerLifecycleTest)
#include "test_server_lifecycle.moc"
