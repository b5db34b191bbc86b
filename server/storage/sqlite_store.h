#pragma once

#include "server/storage/connection_pool.h"
#include "server/storage/sqlite_db.h"
#include "server/storage/store.h"

#include <chrono>
#include <mutex>
#include <string>
#include <utility>

namespace nestara::server {

namespace seed {
struct Catalogue;
}

// The embedded store: one SQLite file in WAL mode. The schema is migrated on open and a fresh
// database is filled from the seed catalogue. Reads run in parallel on a pool of connections;
// writes take turns here rather than in SQLite's busy loop.
class SqliteStore final : public Store {
public:
    SqliteStore(const std::string &path, const seed::Catalogue &seed, StoreSettings settings = {});

    bool healthy() override;
    std::optional<std::chrono::seconds> admitSignIn(const std::string &phone, const std::string &address,
                                                    const SignInQuota &quota, std::int64_t now) override;
    int revokeSessions(const std::string &phone) override;

    SignInResult signIn(const std::string &phone, const std::string &tokenHash,
                        const std::string &newUserCode) override;
    std::optional<User> userByTokenHash(const std::string &tokenHash) override;
    User updateUser(Id userId, const std::string &name,
                    const std::optional<std::optional<std::string>> &gender) override;
    std::optional<FamilyProfile> family(Id userId) override;
    void saveFamily(Id userId, const FamilyProfile &profile) override;

    std::vector<City> cities() override;
    std::optional<City> city(Id cityId) override;
    std::vector<BarrierOption> barriers() override;
    std::vector<ServiceCenter> centers(const CenterQuery &query) override;
    std::vector<Benefit> benefits() override;
    std::vector<Article> articles(const std::optional<std::string> &section) override;
    std::vector<JourneyStage> journeyStages() override;
    std::vector<ClubOffer> clubOffers(const std::optional<Id> &cityId) override;

    std::vector<Story> approvedStories(const std::optional<std::string> &topic) override;
    Id submitStory(Id userId, const StoryDraft &draft) override;
    std::optional<std::int64_t> likeStory(Id storyId, Id userId) override;
    std::vector<MarketItem> marketItems(const MarketQuery &query) override;
    MarketItem addMarketItem(Id userId, const MarketItem &item) override;

    Id savePlanRequest(Id userId, const PlanRecord &record) override;
    FeedbackOutcome recordFeedback(Id requestId, Id userId, const std::string &status) override;
    std::vector<std::string> feedback(Id requestId, Id userId) override;

    std::vector<Story> pendingStories() override;
    bool reviewStory(Id storyId, StoryDecision decision) override;

private:
    void migrate(const seed::Catalogue &seed);

    template <typename Work>
    auto reading(Work work)
    {
        const auto lease = _pool.acquire();
        return work(std::as_const(lease.connection()));
    }
    template <typename Work>
    auto writing(Work work)
    {
        const std::lock_guard lock(_writeMutex);
        const auto lease = _pool.acquire();
        return work(std::as_const(lease.connection()));
    }

    const StoreSettings _settings;
    ConnectionPool<Database> _pool;
    std::mutex _writeMutex;
};

} // namespace nestara::server
