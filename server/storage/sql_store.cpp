#include "server/storage/sql_store.h"

#include "server/seed/seed_catalogue.h"
#include "server/storage/sqlite_queries.h"
#include "server/storage/store_rows.h"

#include <algorithm>
#include <functional>
#include <variant>

namespace nestara::server {

namespace {

using namespace rows;

// Threads that can read the data's generation at once: the I/O threads answering from memory
// (at most four by default) and a worker now and then.
constexpr std::size_t kGenerationReaders = 4;

SqlResult runQuery(const SqlConnection &db, const FilteredQuery &query)
{
    SqlParams params;
    for (const auto &value : query.values)
        params.add(value);
    return db.run(query.sql, params);
}

template <typename... Args>
SqlParams paramsOf(const Args &...args)
{
    SqlParams params;
    (params.add(args), ...);
    return params;
}

template <typename Read>
auto firstOf(const SqlResult &result, Read read) -> std::optional<decltype(read(*result.first()))>
{
    if (const auto row = result.first())
        return read(*row);
    return std::nullopt;
}

} // namespace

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

std::optional<User> SqlStore::knownSession(const std::string &tokenHash, std::uint64_t generation)
{
    return _sessions.find(tokenHash, generation, _settings.clock());
}

ConnectionPool<SqlConnection>::Lease SqlStore::acquire()
{
    try {
        return _pool.acquire();
    } catch (const SqlError &error) {
        throw StoreUnavailable(error.what());
    }
}

void SqlStore::migrate(const seed::Catalogue &seed)
{
    writing([&](const SqlConnection &db) {
        // Each step brings the schema from version N to N + 1; the index is N.
        const std::vector<const char *> own = _dialect->ownSchema();
        const std::vector<std::function<void()>> steps = {
            [&db, &own] { db.executeScript(own.at(0)); },
            [&db, &seed] { insertSeed(db, seed); },
            [&db, &own] {
                db.executeScript(own.at(1));
                db.executeScript(kListIndexes);
            },
            [&db] { db.executeScript(kSignInAttempts); },
        };

        SqlTransaction transaction(db, _dialect->beginWriting());
        // Instances starting together on one database migrate it once.
        _dialect->lockUntilCommit(db, "nestara schema");
        const std::size_t current = _dialect->schemaVersion(db);
        if (current > steps.size())
            throw SqlError("the database was written by a newer nestara-server");
        for (std::size_t step = current; step < steps.size(); ++step)
            steps[step]();
        _dialect->setSchemaVersion(db, steps.size());
        transaction.commit();
    });
}

bool SqlStore::healthy()
{
    try {
        return reading([](const SqlConnection &db) {
            const auto row = db.query("SELECT 1").first();
            return row && row->integer(0) == 1;
        });
    } catch (const SqlError &) {
        return false;
    } catch (const StoreUnavailable &) {
        return false;
    }
}

SignInResult SqlStore::signIn(const std::string &phone, const std::string &tokenHash, const std::string &newUserCode)
{
    const std::int64_t now = _settings.clock();
    const std::int64_t expired = now - _settings.sessionIdleLimit.count();
    return writing([&](const SqlConnection &db) {
        SqlTransaction transaction(db, _dialect->beginWriting());
        // A concurrent first sign-in of the same phone waits here for the other to commit, then
        // finds its user below.
        const bool isNew = db.execute(kInsertUser, phone, newUserCode) > 0;
        const auto user = firstOf(db.query(kUserByPhone, phone), readUser<SqlRow>);
        if (!user)
            throw SqlError("user vanished during sign-in");
        db.execute(kDeleteIdleSessions, user->id, expired);
        db.execute(kInsertSession, tokenHash, user->id, now);
        transaction.commit();
        return SignInResult{*user, isNew};
    });
}

std::optional<User> SqlStore::userByTokenHash(const std::string &tokenHash)
{
    const std::int64_t now = _settings.clock();
    std::int64_t lastUsed = 0;
    const auto generation = _generation.current(Wait::Yes);
    auto user = reading([&](const SqlConnection &db) {
        return firstOf(db.query(kSessionUser, tokenHash, now - _settings.sessionIdleLimit.count()),
                       [&lastUsed](const SqlRow &row) {
                           lastUsed = row.integer(5);
                           return readUser(row);
                       });
    });
    // A session's use is written at most every so often, so most requests only read.
    if (user && now - lastUsed >= sessionTouchInterval(_settings.sessionIdleLimit))
        writing([&](const SqlConnection &db) { db.execute(kTouchSession, now, tokenHash); });
    else if (user && generation && _generation.current(Wait::Yes) == generation)
        _sessions.remember(tokenHash, *user, lastUsed, *generation); // nothing written meanwhile
    return user;
}

std::optional<std::chrono::seconds> SqlStore::admitSignIn(const std::string &phone, const std::string &address,
                                                          const SignInQuota &quota, std::int64_t now)
{
    const std::int64_t since = now - quota.window.count();
    return writing([&](const SqlConnection &db) {
        SqlTransaction transaction(db, _dialect->beginWriting());
        // Attempts from one address are counted one at a time, whichever process receives them.
        _dialect->lockUntilCommit(db, address);
        db.execute(kForgetSignIns, since);
        const auto attempts = [](const SqlResult &result) {
            const auto row = result.first();
            return AttemptCount{row->integer(0), row->integer(1)};
        };
        const auto wait = std::max(waitForAttempt(attempts(db.query(kSignInsOfPhoneAndAddress, address, phone, since)),
                                                  quota.perPhoneAndAddress, quota.window, now),
                                   waitForAttempt(attempts(db.query(kSignInsOfAddress, address, since)),
                                                  quota.perAddress, quota.window, now));
        if (!wait)
            db.execute(kInsertSignIn, phone, address, now);
        transaction.commit();
        return wait;
    });
}

int SqlStore::revokeSessions(const std::string &phone)
{
    return writing([&](const SqlConnection &db) { return static_cast<int>(db.execute(kRevokeSessions, phone)); });
}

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
        db.execute(kFamilyUpsert, userId, p.cityId, p.maritalStatus, p.stage, p.childrenCount, p.monthlyIncome,
                   p.housingStatus, p.monthlyHousingCost, p.fatherEmployment, p.motherEmployment, p.hasInsurance);
    });
}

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

std::vector<ClubOffer> SqlStore::clubOffers(const std::optional<Id> &cityId)
{
    return reading(
        [&](const SqlConnection &db) { return db.query(kClubOffersSelect, cityId).collect(readClubOffer<SqlRow>); });
}

std::vector<Story> SqlStore::approvedStories(const std::optional<std::string> &topic)
{
    return reading([&](const SqlConnection &db) { return runQuery(db, storiesQuery(topic)).collect(readStory<SqlRow>); });
}

Id SqlStore::submitStory(Id userId, const StoryDraft &draft)
{
    return writing([&](const SqlConnection &db) {
        return _dialect->insert(db, kInsertStory,
                                paramsOf(userId, draft.authorAlias, draft.topic, draft.title, draft.body));
    });
}

std::optional<std::int64_t> SqlStore::likeStory(Id storyId, Id userId)
{
    return writing([&](const SqlConnection &db) -> std::optional<std::int64_t> {
        const auto likes = [&] {
            return firstOf(db.query(kApprovedStory, storyId), [](const SqlRow &row) { return readStory(row).likes; });
        };
        SqlTransaction transaction(db, _dialect->beginWriting());
        if (!likes())
            return std::nullopt;
        db.execute(kInsertLike, storyId, userId);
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
    return writing([&](const SqlConnection &db) {
        MarketItem stored = m;
        stored.id = _dialect->insert(db, kInsertMarketItem,
                                     paramsOf(userId, m.cityId, m.title, m.description, m.category, m.condition,
                                              m.mode, m.price, m.contact));
        return stored;
    });
}

Id SqlStore::savePlanRequest(Id userId, const PlanRecord &record)
{
    return writing([&](const SqlConnection &db) {
        return _dialect->insert(db, kInsertPlanRequest,
                                paramsOf(userId, record.message, encodeList(record.barrierKeys), record.planJson));
    });
}

FeedbackOutcome SqlStore::recordFeedback(Id requestId, Id userId, const std::string &status)
{
    return writing([&](const SqlConnection &db) {
        SqlTransaction transaction(db, _dialect->beginWriting());
        if (!db.query(kOwnedPlanRequest, requestId, userId).first())
            return FeedbackOutcome::NoSuchRequest;
        db.execute(kInsertFeedback, requestId, status);
        transaction.commit();
        return FeedbackOutcome::Recorded;
    });
}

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

bool SqlStore::reviewStory(Id storyId, StoryDecision decision)
{
    return writing([&](const SqlConnection &db) {
        return db.execute(kReviewStory, storyId, decision == StoryDecision::Approve ? "approved" : "rejected") > 0;
    });
}

} // namespace nestara::server
