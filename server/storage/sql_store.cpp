/*
 * Carries out the store's operations as SQL over whichever dialect it is given, passing each piece
 * of work as a lambda to reading() or writing(). Work whose checks and writes must agree opens a
 * SqlTransaction, takes its key locks right after the beginning, then checks, writes and commits;
 * leaving earlier, by return or exception, rolls back. Sign-in limits are counted in the database,
 * so instances sharing it share them. Sessions read by userByTokenHash() are also kept in memory
 * under the data's generation, where knownSession() finds them. The constructor migrates the
 * schema before any operation can run.
 */
#include "server/storage/sql_store.h"

#include "server/seed/seed_catalogue.h"
#include "server/storage/directory_rows.h"
#include "server/storage/moderation_rows.h"
#include "server/storage/sql_results.h"
#include "server/storage/sqlite_queries.h"
#include "server/storage/store_rows.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <functional>
#include <variant>

namespace nestara::server {

namespace {

using namespace rows;

// Threads that can read the data's generation at once: the I/O threads answering from memory
// (at most four by default) and a worker now and then.
constexpr std::size_t kGenerationReaders = 4;

// Values are added in the order the query lists them, so the first becomes ?1 and the second ?2.
// Whatever builds the query must number its placeholders the same way.
SqlResult runQuery(const SqlConnection &db, const FilteredQuery &query)
{
    SqlParams params;
    for (const auto &value : query.values)
        params.add(value);
    return db.run(query.sql, params);
}

// Takes the first row without testing that there is one, so it suits only statements that yield a
// row even when no attempt matches, as an aggregate without GROUP BY does. A NULL in either column
// makes integer() throw.
AttemptCount attemptsOf(const SqlResult &result)
{
    const auto row = result.first();
    return AttemptCount{row->integer(0), row->integer(1)};
}

// Compared in constant time, so the time taken tells nothing of how much of a hash matched.
bool sameHash(const std::string &a, const std::string &b)
{
    // Sizes come first because CRYPTO_memcmp reads a.size() bytes from both strings and would run
    // past the end of a shorter b. Only a difference in length ends the comparison early.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Every lock of one number's codes has this key, on every instance.
std::string codeLockKey(const std::string &phone)
{
    // The prefix keeps this key apart from the bare address that admitSignIn() locks. Issuing and
    // checking must both build the key here, or a code could be replaced while it is being
    // checked.
    return "sign-in code " + phone;
}

} // namespace

// The session memo gets the same idle limit and touch interval that userByTokenHash() applies. If
// they differed, memory could answer for a session that is over, or whose use is due to be
// recorded. Migration runs in the body because it needs the pool; when it throws, no store comes
// into being.
SqlStore::SqlStore(std::unique_ptr<SqlDialect> dialect, const seed::Catalogue &seed, StoreSettings settings)
    : _dialect(std::move(dialect)), _settings(settings),
      _pool([this] { return _dialect->connect(); }, settings.connections,
            [](const SqlConnection &connection) { return connection.usable(); }),
      _generation(*_dialect, kGenerationReaders),
      _sessions(SessionRules{_settings.sessionIdleLimit.count(), sessionTouchInterval(_settings.sessionIdleLimit)})
{
    migrate(seed);
}

std::optional<std::uint64_t> SqlStore::dataGeneration(Wait wait)
{
    return _generation.current(wait);
}

std::optional<std::uint64_t> SqlStore::dataGenerationSince(std::chrono::steady_clock::time_point since)
{
    return _generation.since(since);
}

// An empty result does not mean the session is invalid, only that memory cannot answer for it in
// this generation at this time. userByTokenHash() then decides.
std::optional<User> SqlStore::knownSession(const std::string &tokenHash, std::uint64_t generation)
{
    return _sessions.find(tokenHash, generation, _settings.clock());
}

ConnectionPool<SqlConnection>::Lease SqlStore::acquire()
{
    try {
        return _pool.acquire();
    } catch (const SqlError &error) {
        // Tells callers that no connection could be had, as distinct from a statement that failed
        // on one. Only the message of the original error is carried over.
        throw StoreUnavailable(error.what());
    }
}

void SqlStore::migrate(const seed::Catalogue &seed)
{
    writing([&](const SqlConnection &db) {
        // Each step brings the schema from version N to N + 1; the index is N.
        const std::vector<const char *> own = _dialect->ownSchema();
        // The database records only how many steps it has had, so a step's place is its identity.
        // New steps go at the end; moving or removing one would make existing databases skip or
        // repeat work. With these ten, a database at version 8 runs steps[8] and steps[9] and is
        // then marked 10.
        const std::vector<std::function<void()>> steps = {
            [&db, &own] { db.executeScript(own.at(0)); },
            [&db, &seed] { insertSeed(db, seed); },
            [&db, &own] {
                db.executeScript(own.at(1));
                db.executeScript(kListIndexes);
            },
            [&db] { db.executeScript(kSignInAttempts); },
            [&db] { db.executeScript(kSignInCodes); },
            [&db] { db.executeScript(kFamilyActions); },
            [&db] { db.executeScript(kHealthProbe); },
            [&db] { db.executeScript(kSessionStart); },
            // 8: moderation (states and reasons, reports, audit log, reviewers).
            [&db, this] {
                db.executeScript(kModerationStates);
                db.executeScript(_dialect->moderationTables());
                db.executeScript(kModerationShared);
            },
            // 9: the directory's HSDS keys (the shipped directory into a database without centres).
            [this, &db, &seed] { addDirectoryKeys(db, seed.directory, _settings.clock()); },
        };

        SqlTransaction transaction(db, _dialect->beginWriting());
        // Instances starting together on one database migrate it once.
        _dialect->lockUntilCommit(db, "nestara schema");
        // Read only once the lock is held: an instance that waited for another's migration then
        // sees the new version and runs no step.
        const std::size_t current = _dialect->schemaVersion(db);
        // An older program must not work on a schema it does not know. Throwing here leaves the
        // constructor, with the transaction rolled back.
        if (current > steps.size())
            throw SqlError("the database was written by a newer nestara-server");
        for (std::size_t step = current; step < steps.size(); ++step)
            steps[step]();
        // The version is committed together with the steps, so a failure halfway leaves the old
        // schema with its old number and the next start tries again.
        _dialect->setSchemaVersion(db, steps.size());
        transaction.commit();
    });
}

// The room on the disk is tested first, so a disk known to be full is reported without trying the
// write. The three storage errors become false; other exceptions still reach the caller.
bool SqlStore::healthy()
{
    try {
        // A full disk still answers reads: a write shows it, and so does the room left beside a file.
        const std::int64_t now = _settings.clock();
        return _dialect->hasRoomToWrite() && writing([now](const SqlConnection &db) {
            const auto row = db.query("SELECT 1").first();
            db.execute(kProbeWrite, now);
            return row && row->integer(0) == 1;
        });
    } catch (const SqlError &) {
        return false;
    } catch (const StoreUnavailable &) {
        return false;
    } catch (const StoreFull &) {
        return false;
    }
}

SignInResult SqlStore::signIn(const std::string &phone, const std::string &tokenHash, const std::string &newUserCode)
{
    const std::int64_t now = _settings.clock();
    // A session has two bounds, one on its last use and one on its start. With now at 10000, an
    // idle limit of 3000 and a lifetime of 8000, they are 7000 and 2000, so even a session in
    // constant use ends.
    const std::int64_t expired = now - _settings.sessionIdleLimit.count();
    const std::int64_t startedTooLongAgo = now - _settings.sessionLifetime.count();
    return writing([&](const SqlConnection &db) {
        SqlTransaction transaction(db, _dialect->beginWriting());
        // A concurrent first sign-in of the same phone waits here for the other to commit, then
        // finds its user below.
        const bool isNew = db.execute(kInsertUser, phone, newUserCode) > 0;
        // Read whether or not the insert added a row, since a returning user's id is needed as
        // well. Only the insert's row count tells the two cases apart.
        const auto user = firstOf(db.query(kUserByPhone, phone), readUser<SqlRow>);
        if (!user)
            throw SqlError("user vanished during sign-in");
        db.execute(kDeleteIdleSessions, user->id, expired, startedTooLongAgo);
        db.execute(kInsertSession, tokenHash, user->id, now);
        transaction.commit();
        return SignInResult{*user, isNew};
    });
}

// The query itself applies the idle and lifetime bounds. A use that is due is written and the
// session is not remembered, because that write moves the generation on; a later request can
// remember it. With a touch interval of 60 and a last use at 1000, a request at 1059 only reads
// and one at 1060 writes.
std::optional<User> SqlStore::userByTokenHash(const std::string &tokenHash)
{
    const std::int64_t now = _settings.clock();
    std::int64_t lastUsed = 0;
    std::int64_t startedAt = 0;
    // Must come before the query: the same generation afterwards then shows that nothing was
    // committed in between. Read only afterwards, it could label an old row with a newer
    // generation, and a revoked session would stay known.
    const auto generation = _generation.current(Wait::Yes);
    auto user = reading([&](const SqlConnection &db) {
        return firstOf(db.query(kSessionUser, tokenHash, now - _settings.sessionIdleLimit.count(),
                                now - _settings.sessionLifetime.count()),
                       [&](const SqlRow &row) {
                           // Set only when a row is found. Otherwise both stay 0, so the code
                           // after the query tests user before using them.
                           lastUsed = row.integer(5);
                           startedAt = row.integer(6);
                           return readUser(row);
                       });
    });
    // A session's use is written at most every so often, so most requests only read.
    if (user && now - lastUsed >= sessionTouchInterval(_settings.sessionIdleLimit))
        writing([&](const SqlConnection &db) { db.execute(kTouchSession, now, tokenHash); });
    else if (user && generation && _generation.current(Wait::Yes) == generation)
        _sessions.remember(tokenHash, *user, lastUsed, *generation,
                           startedAt + _settings.sessionLifetime.count()); // nothing written meanwhile
    return user;
}

// An empty result admits the attempt; a value is how long to wait before the next one.
std::optional<std::chrono::seconds> SqlStore::admitSignIn(const std::string &phone, const std::string &address,
                                                          const SignInQuota &quota, std::int64_t now)
{
    const std::int64_t since = now - quota.window.count();
    return writing([&](const SqlConnection &db) {
        SqlTransaction transaction(db, _dialect->beginWriting());
        // Attempts from one address are counted one at a time, whichever process receives them.
        _dialect->lockUntilCommit(db, address);
        db.execute(kForgetSignIns, since);
        // An empty optional orders below any value, so the longer wait wins and the result is
        // empty only when both limits admit: nothing and 40 seconds give 40. Both counts are of
        // this one address, so the lock on it covers them.
        const auto wait = std::max(waitForAttempt(attemptsOf(db.query(kSignInsOfPhoneAndAddress, address, phone, since)),
                                                  quota.perPhoneAndAddress, quota.window, now),
                                   waitForAttempt(attemptsOf(db.query(kSignInsOfAddress, address, since)),
                                                  quota.perAddress, quota.window, now));
        // A refused attempt is not recorded, so asking again during the wait does not lengthen it.
        if (!wait)
            db.execute(kInsertSignIn, phone, address, now);
        transaction.commit();
        return wait;
    });
}

// Callers must use the returned value, not their candidate: it is read back after the insert, so
// it is what the table holds for that name.
std::string SqlStore::sharedSecret(const std::string &name, const std::string &candidate)
{
    return writing([&](const SqlConnection &db) {
        SqlTransaction transaction(db, _dialect->beginWriting());
        db.execute(kKeepSecret, name, candidate);
        const auto value = firstOf(db.query(kSecret, name), [](const SqlRow &row) { return row.text(0); });
        if (!value)
            throw SqlError("a kept secret vanished");
        transaction.commit();
        return *value;
    });
}

std::optional<std::chrono::seconds> SqlStore::issueSignInCode(const std::string &phone, const std::string &address,
                                                              const std::string &codeHash,
                                                              const SignInCodeRules &rules, std::int64_t now)
{
    const std::int64_t since = now - rules.sendWindow.count();
    return writing([&](const SqlConnection &db) {
        SqlTransaction transaction(db, _dialect->beginWriting());
        // Always the number first, then the address, so two requests never wait for each other in turn.
        _dialect->lockUntilCommit(db, codeLockKey(phone));
        _dialect->lockUntilCommit(db, "sign-in code sends " + address);
        db.execute(kForgetCodeSends, since);
        const auto ofPhone = db.query(kCodeSendsOfPhone, phone, since).first();
        std::optional<std::chrono::seconds> wait;
        // With a last send at 100 and a resend interval of 60, a request at 130 waits 30 seconds
        // and one at 160 goes ahead. Column 2 is read before the count is tested, and integer()
        // throws on NULL, so the statement must give a number even when there are no sends.
        if (const std::int64_t last = ofPhone->integer(2); ofPhone->integer(0) > 0 && last + rules.resendInterval.count() > now)
            wait = std::chrono::seconds(last + rules.resendInterval.count() - now);
        // The longest of the three waits holds. It is empty only when the resend interval, the
        // number's limit and the address's limit all allow the send.
        wait = std::max({wait,
                         waitForAttempt(AttemptCount{ofPhone->integer(0), ofPhone->integer(1)},
                                        static_cast<std::size_t>(rules.sendsPerPhone), rules.sendWindow, now),
                         waitForAttempt(attemptsOf(db.query(kCodeSendsOfAddress, address, since)),
                                        static_cast<std::size_t>(rules.sendsPerAddress), rules.sendWindow, now)});
        if (!wait) {
            // The send and the new code are committed together, so a code is not replaced without
            // its send being counted. A refused request writes neither and leaves the earlier code
            // as it was.
            db.execute(kInsertCodeSend, phone, address, now);
            db.execute(kReplaceCode, phone, codeHash, now);
        }
        transaction.commit();
        return wait;
    });
}

CodeCheck SqlStore::checkSignInCode(const std::string &phone, const std::string &codeHash,
                                    const SignInCodeRules &rules, std::int64_t now)
{
    const std::int64_t failuresSince = now - rules.failureWindow.count();
    return writing([&](const SqlConnection &db) {
        SqlTransaction transaction(db, _dialect->beginWriting());
        // Two instances never both accept one code, nor lose a wrong try between them.
        _dialect->lockUntilCommit(db, codeLockKey(phone));
        db.execute(kForgetCodeFailures, failuresSince);
        db.execute(kForgetExpiredCodes, now - rules.lifetime.count());
        const AttemptCount failures = attemptsOf(db.query(kCodeFailuresOfPhone, phone, failuresSince));
        // Tested before the code is looked up, so a number past its limit learns nothing about the
        // code, not even from a correct guess.
        if (const auto wait = waitForAttempt(failures, static_cast<std::size_t>(rules.failuresPerWindow),
                                             rules.failureWindow, now)) {
            // Commits although the check is refused, because a rollback would bring back the rows
            // just forgotten.
            transaction.commit();
            return CodeCheck{CodeVerdict::TooManyFailures, 0, *wait};
        }
        const auto code = db.query(kCodeOfPhone, phone).first();
        CodeCheck check;
        // Column 1 holds the wrong tries so far: with a limit of 5, a stored 4 allows one more and
        // a stored 5 none. A missing code and a used-up one give the same verdict, and neither
        // counts as a failure of the number.
        if (!code || code->integer(1) >= rules.triesPerCode) {
            check = CodeCheck{CodeVerdict::NoValidCode};
        } else if (sameHash(code->text(0), codeHash)) {
            // Deleted in the transaction that accepts it, so a code works once. A second request
            // carrying it waits for the lock and then finds no row.
            db.execute(kDeleteCode, phone);
            check = CodeCheck{CodeVerdict::Accepted};
        } else {
            db.execute(kInsertCodeFailure, phone, now);
            // The fewer of the code's own tries and the number's day: a code that may not be tried
            // again is dead either way.
            const std::int64_t left = std::min(rules.triesPerCode - code->integer(1) - 1,
                                               rules.failuresPerWindow - failures.count - 1);
            // With 5 tries per code and 10 failures per window, a code with 2 wrong tries and a
            // number with 4 failures leave min(2, 5) = 2, and the try is counted. With 9 failures
            // it is min(2, 0) = 0, and the code is deleted at once.
            db.execute(left > 0 ? kCountWrongTry : kDeleteCode, phone);
            check = CodeCheck{CodeVerdict::Wrong, std::max<std::int64_t>(left, 0)};
        }
        transaction.commit();
        return check;
    });
}

// One statement needs no SqlTransaction. The session memo is not cleared here: the write moves the
// generation on, and entries kept under the old one no longer match.
int SqlStore::revokeSessions(const std::string &phone)
{
    return writing([&](const SqlConnection &db) { return static_cast<int>(db.execute(kRevokeSessions, phone)); });
}

// The outer optional of gender says whether to change it, the inner one what to store: an empty
// outer leaves the column alone, an empty inner writes NULL. An unknown id shows only when the
// user is read back, and the throw then rolls back.
User SqlStore::updateUser(Id userId, const std::string &name, const std::optional<std::optional<std::string>> &gender)
{
    return writing([&](const SqlConnection &db) {
        SqlTransaction transaction(db, _dialect->beginWriting());
        db.execute(kUpdateUserName, name, userId);
        if (gender)
            db.execute(kUpdateUserGender, *gender, userId);
        const auto user = firstOf(db.query(kUserById, userId), readUser<SqlRow>);
        if (!user)
            throw SqlError("unknown user");
        transaction.commit();
        return *user;
    });
}

std::optional<FamilyProfile> SqlStore::family(Id userId)
{
    return reading([&](const SqlConnection &db) { return firstOf(db.query(kFamilySelect, userId), readFamily<SqlRow>); });
}

void SqlStore::saveFamily(Id userId, const FamilyProfile &p)
{
    writing([&](const SqlConnection &db) {
        // Arguments are bound by place, so their order has to match ?1 to ?11 of the statement. An
        // empty optional among them is stored as NULL.
        db.execute(kFamilyUpsert, userId, p.cityId, p.maritalStatus, p.stage, p.childrenCount, p.monthlyIncome,
                   p.housingStatus, p.monthlyHousingCost, p.fatherEmployment, p.motherEmployment, p.hasInsurance);
    });
}

// This and the other single-statement readers open no transaction, since one statement sees one
// state of the data by itself. No rows give an empty vector, not an error.
std::vector<City> SqlStore::cities()
{
    return reading([](const SqlConnection &db) { return db.query(kCitiesSelect).collect(readCity<SqlRow>); });
}

std::optional<City> SqlStore::city(Id cityId)
{
    return reading([&](const SqlConnection &db) { return firstOf(db.query(kCitySelect, cityId), readCity<SqlRow>); });
}

std::vector<BarrierOption> SqlStore::barriers()
{
    return reading([](const SqlConnection &db) { return db.query(kBarriersSelect).collect(readBarrier<SqlRow>); });
}

std::vector<ServiceCenter> SqlStore::centers(const CenterQuery &query)
{
    return reading([&](const SqlConnection &db) { return runQuery(db, centersQuery(query)).collect(readCenter<SqlRow>); });
}

std::vector<Benefit> SqlStore::benefits()
{
    return reading([](const SqlConnection &db) { return db.query(kBenefitsSelect).collect(readBenefit<SqlRow>); });
}

std::vector<Article> SqlStore::articles(const std::optional<std::string> &section)
{
    return reading(
        [&](const SqlConnection &db) { return runQuery(db, articlesQuery(section)).collect(readArticle<SqlRow>); });
}

std::vector<JourneyStage> SqlStore::journeyStages()
{
    return reading([](const SqlConnection &db) { return db.query(kJourneySelect).collect(readJourneyStage<SqlRow>); });
}

// An absent city is bound as NULL to one fixed statement, unlike centers() and articles(), whose
// SQL is built from the filter.
std::vector<ClubOffer> SqlStore::clubOffers(const std::optional<Id> &cityId)
{
    return reading(
        [&](const SqlConnection &db) { return db.query(kClubOffersSelect, cityId).collect(readClubOffer<SqlRow>); });
}

DirectoryCounts SqlStore::importDirectory(const std::vector<DirectoryEntry> &entries, bool prune)
{
    const std::int64_t now = _settings.clock();
    return writing([&](const SqlConnection &db) {
        SqlTransaction transaction(db, _dialect->beginWriting());
        // Two imports at once would each add what the other adds.
        _dialect->lockUntilCommit(db, "nestara directory");
        // The whole import is one transaction, so a failure halfway leaves the former directory in
        // place. The counts are returned only after the commit.
        const DirectoryCounts counts = writeDirectory(db, entries, prune, now);
        transaction.commit();
        return counts;
    });
}

std::vector<DirectoryEntry> SqlStore::directory()
{
    return reading([](const SqlConnection &db) { return readDirectory(db); });
}

DirectoryPage SqlStore::directoryServices(const DirectoryQuery &query)
{
    return reading([&](const SqlConnection &db) { return readDirectoryPage(db, query); });
}

std::vector<DirectoryEntry> SqlStore::directoryService(const std::string &serviceId)
{
    return reading([&](const SqlConnection &db) { return readDirectoryService(db, serviceId); });
}

std::vector<Story> SqlStore::approvedStories(const std::optional<std::string> &topic)
{
    return reading([&](const SqlConnection &db) { return runQuery(db, storiesQuery(topic)).collect(readStory<SqlRow>); });
}

// The last argument is the longer of the listing lifetime and 24 hours, which covers every window
// the callers here count over. A lifetime of 30 days gives 30 days, one of 6 hours gives 24 hours.
// A quota with a longer window would have to raise it.
FamilyActions SqlStore::familyActions(const SqlConnection &db, Id userId) const
{
    return FamilyActions(db, *_dialect, userId, _settings.clock(),
                         std::max<std::chrono::seconds>(_settings.quotas.listingLifetime, std::chrono::hours(24)));
}

Id SqlStore::submitStory(Id userId, const StoryDraft &draft)
{
    const FamilyQuotas &quotas = _settings.quotas;
    return writing([&](const SqlConnection &db) {
        SqlTransaction transaction(db, _dialect->beginWriting());
        const FamilyActions actions = familyActions(db, userId);
        // This limit is on what is waiting now, not on a span of time, so it is counted from the
        // stories themselves and not from recorded actions. The row is used untested, so the
        // statement must yield one even for a user without stories.
        FamilyActions::refuseBeyond(Quota::PendingStories, db.query(kPendingStoriesOfUser, userId).first()->integer(0),
                                    quotas.pendingStories, kRetryAfterReview);
        actions.record("story", 0, {{Quota::StoriesPerDay, quotas.storiesPerDay, std::chrono::hours(24)}});
        const Id id = _dialect->insert(db, kInsertStory,
                                       paramsOf(userId, draft.authorAlias, draft.topic, draft.title, draft.body));
        transaction.commit();
        return id;
    });
}

std::optional<std::int64_t> SqlStore::likeStory(Id storyId, Id userId)
{
    return writing([&](const SqlConnection &db) -> std::optional<std::int64_t> {
        const auto likes = [&] {
            return firstOf(db.query(kApprovedStory, storyId), [](const SqlRow &row) { return readStory(row).likes; });
        };
        SqlTransaction transaction(db, _dialect->beginWriting());
        // A story that is missing or not approved ends here, before the quota is touched, and the
        // open transaction is rolled back.
        if (!likes())
            return std::nullopt;
        familyActions(db, userId).record("like", 0, {{Quota::LikesPerMinute, _settings.quotas.likesPerMinute,
                                                      std::chrono::minutes(1)}});
        db.execute(kInsertLike, storyId, userId);
        // Queried again after the insert instead of adding one, so the answer is the story's count
        // as this transaction sees it.
        const auto count = likes();
        transaction.commit();
        return count;
    });
}

std::vector<MarketItem> SqlStore::marketItems(const MarketQuery &query)
{
    return reading(
        [&](const SqlConnection &db) { return runQuery(db, marketQuery(query)).collect(readMarketItem<SqlRow>); });
}

MarketItem SqlStore::addMarketItem(Id userId, const MarketItem &m)
{
    const FamilyQuotas &quotas = _settings.quotas;
    return writing([&](const SqlConnection &db) {
        SqlTransaction transaction(db, _dialect->beginWriting());
        // One recorded listing is held against two windows: the listing lifetime, which limits how
        // many are active at once, and a day, which limits how fast they are added.
        familyActions(db, userId)
            .record("listing", 0, {{Quota::ActiveListings, quotas.activeListings, quotas.listingLifetime},
                                   {Quota::ListingsPerDay, quotas.listingsPerDay, std::chrono::hours(24)}});
        MarketItem stored = m;
        // Only the id comes from the database; the other fields returned are the caller's own, not
        // read back.
        stored.id = _dialect->insert(db, kInsertMarketItem,
                                     paramsOf(userId, m.cityId, m.title, m.description, m.category, m.condition,
                                              m.mode, m.price, m.contact));
        transaction.commit();
        return stored;
    });
}

Id SqlStore::savePlanRequest(Id userId, const PlanRecord &record)
{
    return writing([&](const SqlConnection &db) {
        SqlTransaction transaction(db, _dialect->beginWriting());
        // Recorded in the same transaction as the plan, so a failed insert leaves no action
        // counted against the user.
        familyActions(db, userId).record("plan", 0, {{Quota::PlansPerHour, _settings.quotas.plansPerHour,
                                                      std::chrono::hours(1)}});
        const Id id = _dialect->insert(db, kInsertPlanRequest,
                                       paramsOf(userId, record.message, encodeList(record.barrierKeys), record.planJson));
        transaction.commit();
        return id;
    });
}

FeedbackOutcome SqlStore::recordFeedback(Id requestId, Id userId, const std::string &status)
{
    return writing([&](const SqlConnection &db) {
        SqlTransaction transaction(db, _dialect->beginWriting());
        // Ownership is part of the query, so someone else's plan and one that does not exist give
        // the same outcome. It comes before record(), so neither uses up any quota.
        if (!db.query(kOwnedPlanRequest, requestId, userId).first())
            return FeedbackOutcome::NoSuchRequest;
        // Passes the request id where the other callers pass 0, as this quota is per plan.
        familyActions(db, userId).record("feedback", requestId, {{Quota::FeedbackPerPlan, _settings.quotas.feedbackPerPlan,
                                                                  std::chrono::hours(24)}});
        db.execute(kInsertFeedback, requestId, status);
        transaction.commit();
        return FeedbackOutcome::Recorded;
    });
}

// The join on the owner makes another user's request give an empty list, just like a request
// without feedback.
std::vector<std::string> SqlStore::feedback(Id requestId, Id userId)
{
    // The order column is the dialect's own name, never outside input.
    const std::string select = std::string("SELECT f.status FROM plan_feedback f JOIN plan_requests r ON "
                                           "r.id = f.request_id WHERE f.request_id = ?1 AND r.user_id = ?2 ORDER BY ") +
                               _dialect->feedbackOrder();
    return reading([&](const SqlConnection &db) {
        return db.query(select, requestId, userId).collect([](const SqlRow &row) { return row.text(0); });
    });
}

std::vector<Story> SqlStore::pendingStories()
{
    return reading([](const SqlConnection &db) { return db.query(kPendingStories).collect(readStory<SqlRow>); });
}

} // namespace nestara::server
