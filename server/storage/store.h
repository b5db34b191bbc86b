#pragma once

// Everything the handlers need from persistent storage. Handlers see only this interface, so a
// different database (PostgreSQL for several service instances) is a new implementation of it.

#include "server/domain/models.h"
#include "server/domain/moderation.h"
#include "server/storage/family_quotas.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace nestara::server {

// The database does not answer (down, restarting, unreachable): the request may be tried again.
class StoreUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a client is told to wait before trying again while the database does not answer.
inline constexpr std::chrono::seconds kRetryAfterOutage{5};

// The database's disk is full: nothing of the request was written, and it may be tried again
// once an operator has made room.
class StoreFull : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
inline constexpr std::chrono::seconds kRetryAfterNoSpace{60};

// Seconds since the Unix epoch by the system's clock.
inline std::int64_t systemClockSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

struct StoreSettings {
    std::size_t connections = 8; // the most database connections open at once
    std::chrono::seconds sessionIdleLimit = std::chrono::hours(24 * 90);
    // What a session's idle time is measured against, in Unix seconds; tests move their own.
    std::function<std::int64_t()> clock = systemClockSeconds;
    // A session ends this long after its sign-in, however often it is used.
    std::chrono::seconds sessionLifetime = std::chrono::hours(24 * 180);
    // Enforced by the writes of listings, stories, likes, plans and feedback (QuotaExceeded).
    FamilyQuotas quotas = {};
};

struct SignInResult {
    User user;
    bool isNewUser = false;
};

struct CenterQuery {
    std::optional<Id> cityId;
    std::vector<std::string> categories; // empty: every category
    std::optional<int> maxPriceLevel;
};

// What an import did to the centres.
struct DirectoryCounts {
    std::size_t added = 0;
    std::size_t changed = 0;
    std::size_t unchanged = 0;
    std::size_t removed = 0;
};

// Services of the directory as the HSDS API lists them; every filter is optional.
struct DirectoryQuery {
    std::optional<std::string> search;   // in a centre's name or description
    std::optional<std::string> category; // one of the eight
    std::optional<std::int64_t> modifiedAfter; // Unix seconds
    std::size_t page = 1;
    std::size_t perPage = 50;
};

struct DirectoryPage {
    std::size_t totalServices = 0;
    std::vector<DirectoryEntry> entries; // the page's services, their centres together, by service id
};

struct MarketQuery {
    std::optional<Id> cityId;
    std::optional<std::string> category;
    std::optional<std::string> mode;
};

struct StoryDraft {
    std::string authorAlias;
    std::string topic;
    std::string title;
    std::string body;
};

struct PlanRecord {
    std::string message;
    std::vector<std::string> barrierKeys;
    std::string planJson; // the reply as sent, kept for later review
};

enum class FeedbackOutcome { Recorded, NoSuchRequest };

// How many sign-ins a window allows: per phone number from one client address, and per address.
struct SignInQuota {
    std::size_t perPhoneAndAddress = 10;
    std::size_t perAddress = 100;
    std::chrono::seconds window = std::chrono::minutes(15);
};

// Attempts within a window, and when the oldest of them was made (Unix seconds).
struct AttemptCount {
    std::int64_t count = 0;
    std::int64_t oldest = 0;
};

// None when one more attempt fits the limit, or how long until it does.
std::optional<std::chrono::seconds> waitForAttempt(const AttemptCount &attempts, std::size_t limit,
                                                   std::chrono::seconds window, std::int64_t now);

// The rules of one-time sign-in codes. Guessing is bounded per code and per day, so the chance of
// guessing a six-digit code stays under 1 in 10,000 per number and day.
struct SignInCodeRules {
    std::chrono::seconds lifetime = std::chrono::minutes(10);
    std::int64_t triesPerCode = 5;
    // Wrong tries of a number across all its codes; a new code does not reset them.
    std::int64_t failuresPerWindow = 20;
    std::chrono::seconds failureWindow = std::chrono::hours(24);
    std::chrono::seconds resendInterval = std::chrono::seconds(60);
    std::int64_t sendsPerPhone = 5;
    std::int64_t sendsPerAddress = 30;
    std::chrono::seconds sendWindow = std::chrono::hours(1);
};

enum class CodeVerdict {
    Accepted,        // the code was right and is now used up
    Wrong,           // counted; attemptsLeft 0 means the code is dead
    NoValidCode,     // none sent, expired, used or dead
    TooManyFailures, // the number's failures fill the window; retryAfter says how long
};

struct CodeCheck {
    CodeVerdict verdict = CodeVerdict::NoValidCode;
    std::int64_t attemptsLeft = 0;
    std::chrono::seconds retryAfter{0};
};

// Whether a call may wait (for a lock or the database) or must answer at once.
enum class Wait { No, Yes };

class Store {
public:
    virtual ~Store() = default;

    // What lets a reply be kept in memory safely. Equal generations mean nothing was written in
    // between, by any connection of any process. None when that cannot be told (or not without
    // waiting, when told not to wait); the store then keeps nothing.
    virtual std::optional<std::uint64_t> dataGeneration(Wait) { return std::nullopt; }
    // The same, from a read begun after `since` (a request's arrival): one read just made, by any
    // thread, serves every request that had arrived before it began. Never waits.
    virtual std::optional<std::uint64_t> dataGenerationSince(std::chrono::steady_clock::time_point)
    {
        return std::nullopt;
    }
    // The user of a session known in memory to be valid in this generation of the data, with no
    // use of it to record now; none means "ask userByTokenHash", not "refused". Never waits.
    virtual std::optional<User> knownSession(const std::string &, std::uint64_t) { return std::nullopt; }

    // True when the database answers and takes a write.
    virtual bool healthy() = 0;

    // Accounts. Tokens reach the store only as hashes.
    // Creates the user on the first sign-in, with `newUserCode` as its membership verification code.
    virtual SignInResult signIn(const std::string &phone, const std::string &tokenHash,
                                const std::string &newUserCode) = 0;
    // The user of a session that has not been idle longer than the store's limit; using it counts as activity.
    virtual std::optional<User> userByTokenHash(const std::string &tokenHash) = 0;
    // Ends every session of the user with this phone number; returns how many there were.
    virtual int revokeSessions(const std::string &phone) = 0;
    virtual User updateUser(Id userId, const std::string &name,
                            const std::optional<std::optional<std::string>> &gender) = 0;
    virtual std::optional<FamilyProfile> family(Id userId) = 0;
    // Counts a sign-in attempt unless the phone from this address, or the address, has used the
    // quota of the window; none when it may go ahead, or how long to wait. A refused attempt is
    // not counted, so waiting the time given is always enough. Shared by every instance on the
    // database and kept across restarts.
    virtual std::optional<std::chrono::seconds> admitSignIn(const std::string &phone, const std::string &address,
                                                            const SignInQuota &quota, std::int64_t now) = 0;
    virtual void saveFamily(Id userId, const FamilyProfile &profile) = 0;

    // One-time sign-in codes, kept as keyed hashes (`codeHash`) and shared by every instance.
    // The value stored under `name`, storing `candidate` first when there is none: every instance
    // on the database ends up with the same secret.
    virtual std::string sharedSecret(const std::string &name, const std::string &candidate) = 0;
    // Replaces the number's code unless the send limits refuse; none when stored, or how long to
    // wait. A refused request is not counted.
    virtual std::optional<std::chrono::seconds> issueSignInCode(const std::string &phone, const std::string &address,
                                                                const std::string &codeHash,
                                                                const SignInCodeRules &rules, std::int64_t now) = 0;
    // Checks a guess against the number's code, using it up when right and counting it when wrong.
    virtual CodeCheck checkSignInCode(const std::string &phone, const std::string &codeHash,
                                      const SignInCodeRules &rules, std::int64_t now) = 0;

    // Catalogue, in display order.
    virtual std::vector<City> cities() = 0;
    virtual std::optional<City> city(Id cityId) = 0;
    virtual std::vector<BarrierOption> barriers() = 0;
    virtual std::vector<ServiceCenter> centers(const CenterQuery &query) = 0;
    virtual std::vector<Benefit> benefits() = 0;
    virtual std::vector<Article> articles(const std::optional<std::string> &section) = 0;
    virtual std::vector<JourneyStage> journeyStages() = 0;
    virtual std::vector<ClubOffer> clubOffers(const std::optional<Id> &cityId) = 0;

    // The directory of centres with their HSDS keys. An import is one transaction; with `prune`,
    // centres the entries no longer have are removed.
    virtual DirectoryCounts importDirectory(const std::vector<DirectoryEntry> &entries, bool prune) = 0;
    virtual std::vector<DirectoryEntry> directory() = 0;
    virtual DirectoryPage directoryServices(const DirectoryQuery &query) = 0;
    // The centres of one service (by its HSDS id); empty when there is none.
    virtual std::vector<DirectoryEntry> directoryService(const std::string &serviceId) = 0;

    // Community. Only approved stories are listed; a submitted one waits for review. The writes
    // below throw QuotaExceeded, storing nothing, when the family has used a quota up.
    virtual std::vector<Story> approvedStories(const std::optional<std::string> &topic) = 0;
    virtual Id submitStory(Id userId, const StoryDraft &draft) = 0;
    // One like per user and story (liking again changes nothing). Returns the story's like count,
    // or none when no approved story has this id.
    virtual std::optional<std::int64_t> likeStory(Id storyId, Id userId) = 0;
    virtual std::vector<MarketItem> marketItems(const MarketQuery &query) = 0;
    virtual MarketItem addMarketItem(Id userId, const MarketItem &item) = 0;

    // Plans and the family's feedback on them; a request is visible to its owner only.
    virtual Id savePlanRequest(Id userId, const PlanRecord &record) = 0;
    virtual FeedbackOutcome recordFeedback(Id requestId, Id userId, const std::string &status) = 0;
    virtual std::vector<std::string> feedback(Id requestId, Id userId) = 0;

    // Stories waiting for review, in submission order.
    virtual std::vector<Story> pendingStories() = 0;

    // What families post, looked after. Every write here is a write of the data, so no reply kept
    // for an earlier generation outlives it.
    // A family's report on an item it can see (an approved story, a published listing); false when
    // it cannot. A second report of the family on the item changes nothing. A listing reported by
    // kReportsThatHideAListing families is hidden until a reviewer decides.
    virtual bool reportItem(ItemKind kind, Id itemId, Id userId, const ReportDraft &draft) = 0;
    // The family's own posts, newest first, at most a list's bound; removed listings are gone.
    virtual std::vector<OwnStory> ownStories(Id userId) = 0;
    virtual std::vector<OwnListing> ownListings(Id userId) = 0;
    // Removes the family's own listing; false when it has none of this id (or removed it already).
    virtual bool removeListing(Id listingId, Id userId) = 0;
    // Moves an item by the state machine of nextState and writes the decision to the audit log,
    // all or nothing. A decision on a state the reviewer no longer sees is AlreadyDecided.
    virtual DecisionOutcome decide(const Decision &decision) = 0;
    virtual std::vector<Story> storiesInState(std::string_view state) = 0;
    // Items with open reports, the oldest report first, at most a list's bound.
    virtual std::vector<ReportedItem> reportedItems() = 0;
    virtual std::vector<ListingRecord> findListings(const ListingSearch &search) = 0;
    // The audit log, newest first.
    virtual std::vector<LogEntry> moderationLog(std::size_t limit) = 0;

    // Reviewers of the console, their Argon2id password hashes and their sessions (tokens reach
    // the store only as hashes).
    virtual bool addReviewer(const std::string &name, const std::string &passwordHash) = 0;
    virtual bool removeReviewer(const std::string &name) = 0;
    virtual std::optional<std::string> reviewerPasswordHash(const std::string &name) = 0;
    virtual void startReviewerSession(const std::string &tokenHash, const std::string &name, std::int64_t now,
                                      const ReviewerSessionLimits &limits) = 0;
    // The reviewer of a session used within the idle limit and begun within its lifetime; using it
    // counts. Starting a session forgets those that ended.
    virtual std::optional<std::string> reviewerOfSession(const std::string &tokenHash, std::int64_t now,
                                                         const ReviewerSessionLimits &limits) = 0;
    virtual void endReviewerSession(const std::string &tokenHash) = 0;
};

} // namespace nestara::server
