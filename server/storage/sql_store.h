/*
 * Puts one implementation of the Store interface on top of a SqlDialect and a pool of connections.
 * An operation hands a callable to reading() or writing(), which leases a connection, runs the
 * callable on it and turns driver errors into store errors. writing() is reading() with an
 * optional turn at a mutex in front, so both share the same error handling. What a callable
 * returns has to stay valid without the connection, because the lease ends when the template
 * returns.
 */
#pragma once

#include "server/storage/connection_pool.h"
#include "server/storage/data_generation.h"
#include "server/storage/family_actions.h"
#include "server/storage/session_memo.h"
#include "server/storage/sql_dialect.h"
#include "server/storage/store.h"

#include <memory>
#include <mutex>
#include <utility>

namespace nestara::server {

namespace seed {
// A declaration is enough here, since the header passes the catalogue by reference and does not
// look inside it.
struct Catalogue;
}

// The store, written once over a SQL dialect (SQLite for one machine, PostgreSQL for several
// instances). The schema is migrated on open and a fresh database is filled from the seed
// catalogue. Reads run in parallel on a pool of connections.
class SqlStore : public Store {
public:
    // Takes ownership of the dialect; the seed catalogue is passed by reference and the settings
    // by value.
    SqlStore(std::unique_ptr<SqlDialect> dialect, const seed::Catalogue &seed, StoreSettings settings);

    bool healthy() override;
    std::optional<std::uint64_t> dataGeneration(Wait wait) override;
    std::optional<std::uint64_t> dataGenerationSince(std::chrono::steady_clock::time_point since) override;
    std::optional<User> knownSession(const std::string &tokenHash, std::uint64_t generation) override;

    SignInResult signIn(const std::string &phone, const std::string &tokenHash,
                        const std::string &newUserCode) override;
    std::optional<User> userByTokenHash(const std::string &tokenHash) override;
    int revokeSessions(const std::string &phone) override;
    // The two levels of optional keep "no gender argument" apart from "an argument that holds no
    // value".
    User updateUser(Id userId, const std::string &name,
                    const std::optional<std::optional<std::string>> &gender) override;
    std::optional<FamilyProfile> family(Id userId) override;
    void saveFamily(Id userId, const FamilyProfile &profile) override;
    std::optional<std::chrono::seconds> admitSignIn(const std::string &phone, const std::string &address,
                                                    const SignInQuota &quota, std::int64_t now) override;
    std::string sharedSecret(const std::string &name, const std::string &candidate) override;
    std::optional<std::chrono::seconds> issueSignInCode(const std::string &phone, const std::string &address,
                                                        const std::string &codeHash, const SignInCodeRules &rules,
                                                        std::int64_t now) override;
    CodeCheck checkSignInCode(const std::string &phone, const std::string &codeHash, const SignInCodeRules &rules,
                              std::int64_t now) override;

    std::vector<City> cities() override;
    std::optional<City> city(Id cityId) override;
    std::vector<BarrierOption> barriers() override;
    std::vector<ServiceCenter> centers(const CenterQuery &query) override;
    std::vector<Benefit> benefits() override;
    std::vector<Article> articles(const std::optional<std::string> &section) override;
    std::vector<JourneyStage> journeyStages() override;
    std::vector<ClubOffer> clubOffers(const std::optional<Id> &cityId) override;

    DirectoryCounts importDirectory(const std::vector<DirectoryEntry> &entries, bool prune) override;
    std::vector<DirectoryEntry> directory() override;
    DirectoryPage directoryServices(const DirectoryQuery &query) override;
    std::vector<DirectoryEntry> directoryService(const std::string &serviceId) override;

    std::vector<Story> approvedStories(const std::optional<std::string> &topic) override;
    Id submitStory(Id userId, const StoryDraft &draft) override;
    std::optional<std::int64_t> likeStory(Id storyId, Id userId) override;
    std::vector<MarketItem> marketItems(const MarketQuery &query) override;
    MarketItem addMarketItem(Id userId, const MarketItem &item) override;

    Id savePlanRequest(Id userId, const PlanRecord &record) override;
    FeedbackOutcome recordFeedback(Id requestId, Id userId, const std::string &status) override;
    std::vector<std::string> feedback(Id requestId, Id userId) override;

    std::vector<Story> pendingStories() override;

    // Moderation (sql_store_moderation.cpp).
    bool reportItem(ItemKind kind, Id itemId, Id userId, const ReportDraft &draft) override;
    std::vector<OwnStory> ownStories(Id userId) override;
    std::vector<OwnListing> ownListings(Id userId) override;
    bool removeListing(Id listingId, Id userId) override;
    // Throws std::invalid_argument on an empty reason; the other refusals come back as a
    // DecisionOutcome.
    DecisionOutcome decide(const Decision &decision) override;
    std::vector<Story> storiesInState(std::string_view state) override;
    std::vector<ReportedItem> reportedItems() override;
    std::vector<ListingRecord> findListings(const ListingSearch &search) override;
    std::vector<LogEntry> moderationLog(std::size_t limit) override;
    bool addReviewer(const std::string &name, const std::string &passwordHash) override;
    bool removeReviewer(const std::string &name) override;
    std::optional<std::string> reviewerPasswordHash(const std::string &name) override;
    void startReviewerSession(const std::string &tokenHash, const std::string &name, std::int64_t now,
                              const ReviewerSessionLimits &limits) override;
    // Not a pure read: it may also record that the session was used, so it can fail the way a
    // write does.
    std::optional<std::string> reviewerOfSession(const std::string &tokenHash, std::int64_t now,
                                                 const ReviewerSessionLimits &limits) override;
    void endReviewerSession(const std::string &tokenHash) override;

private:
    void migrate(const seed::Catalogue &seed);
    // The family's quota counter inside the caller's transaction.
    FamilyActions familyActions(const SqlConnection &db, Id userId) const;
    ConnectionPool<SqlConnection>::Lease acquire();

    // Runs `work` on a pooled connection; one that broke on the way is closed, not reused. A
    // database that cannot be reached, or that dropped the connection, is StoreUnavailable; one
    // whose disk is full, StoreFull.
    template <typename Work>
    auto reading(Work work)
    {
        // Leased outside the try block so that the handlers can still ask about the connection and
        // discard it. An error thrown by acquire() itself passes through untranslated.
        auto lease = acquire();
        try {
            // The plain auto return type drops references, so the caller receives a value and not
            // a view into the leased connection.
            return work(std::as_const(lease.connection()));
        } catch (const SqlNoSpace &error) {
            // A full disk is handled before the broken-connection test, so the lease is not
            // discarded for it.
            throw StoreFull(error.what());
        } catch (const SqlError &error) {
            // A statement that failed on a working connection is the caller's matter. The bare
            // throw keeps the exception's own type, such as SqliteError.
            if (!lease.connection().broken())
                throw;
            // Discarding comes before the throw, while the lease is still in scope; otherwise the
            // broken connection would go back with the lease.
            lease.discard();
            throw StoreUnavailable(error.what());
        }
    }
    // As reading(), one writer at a time in this process when the dialect wants it.
    template <typename Work>
    auto writing(Work work)
    {
        // Without a mutex the lock owns nothing and its destructor does nothing, which is the path
        // for a dialect that lets writers overlap.
        std::unique_lock<std::mutex> turn;
        // The turn is taken before reading() leases a connection, so a waiting writer does not
        // hold one that readers could use. It is released after the lease has ended. The mutex is
        // not recursive: calling writing() from inside `work` would block forever when the dialect
        // wants turns.
        if (_dialect->writersTakeTurnsHere())
            turn = std::unique_lock(_writeMutex);
        return reading(std::move(work));
    }

    // Declared before the pool, so it is constructed first and destroyed after it. Keep that order
    // if the pool's connections depend on the dialect.
    const std::unique_ptr<SqlDialect> _dialect;
    const StoreSettings _settings;
    ConnectionPool<SqlConnection> _pool;
    std::mutex _writeMutex;
    DataGeneration _generation;
    SessionMemo _sessions;
};

} // namespace nestara::server
