/*
 * Keeps the application's records in one SQLite file, from accounts and sessions to stories,
 * market items and plan requests. Each public operation hands a callback to reading or writing,
 * which supplies the connection, and the callback returns plain values, so no statement outlives
 * it. Filtered lists are first built as text plus ordered values, then bound and collected through
 * shared helpers. Work of several dependent statements runs inside a Transaction, and its reads
 * must be finished before the commit. The constructor brings the schema up to date before any
 * other operation can run.
 */
#include "server/storage/sqlite_store.h"

#include "server/seed/seed_catalogue.h"
#include "server/storage/sqlite_queries.h"
#include "server/storage/store_rows.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <variant>

namespace nestara::server {

namespace {

using namespace rows;

// Each migration brings the schema from version N to N + 1; the index is N.
const char *const kSchemaV1 = R"sql(
CREATE TABLE cities (
    id INTEGER PRIMARY KEY, position INTEGER NOT NULL, name TEXT NOT NULL, province TEXT NOT NULL,
    lat REAL NOT NULL, lng REAL NOT NULL, cost_index REAL NOT NULL, typical_rent INTEGER NOT NULL);
CREATE TABLE users (
    id INTEGER PRIMARY KEY AUTOINCREMENT, phone TEXT NOT NULL UNIQUE, name TEXT, gender TEXT,
    verify_code TEXT NOT NULL, created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP);
CREATE TABLE sessions (
    token_hash TEXT PRIMARY KEY, user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP);
CREATE TABLE families (
    user_id INTEGER PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
    city_id INTEGER REFERENCES cities(id), marital_status TEXT NOT NULL, stage TEXT NOT NULL,
    children_count INTEGER NOT NULL, monthly_income INTEGER NOT NULL, housing_status TEXT NOT NULL,
    monthly_housing_cost INTEGER NOT NULL, father_employment TEXT NOT NULL,
    mother_employment TEXT NOT NULL, has_insurance INTEGER NOT NULL,
    updated_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP);
CREATE TABLE barriers (
    key TEXT PRIMARY KEY, position INTEGER NOT NULL, title TEXT NOT NULL, keywords TEXT NOT NULL,
    service_categories TEXT NOT NULL, story_topic TEXT NOT NULL, learn_section TEXT NOT NULL,
    step_title TEXT NOT NULL, step_detail TEXT NOT NULL, step_target TEXT NOT NULL);
CREATE TABLE centers (
    id INTEGER PRIMARY KEY, city_id INTEGER NOT NULL REFERENCES cities(id), category TEXT NOT NULL,
    name TEXT NOT NULL, address TEXT NOT NULL, phone TEXT NOT NULL, lat REAL NOT NULL,
    lng REAL NOT NULL, description TEXT NOT NULL, price_level INTEGER NOT NULL,
    rating REAL NOT NULL, verified INTEGER NOT NULL);
CREATE INDEX centers_by_city ON centers(city_id, category);
CREATE TABLE benefits (
    id INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE, title TEXT NOT NULL, kind TEXT NOT NULL,
    organization TEXT NOT NULL, description TEXT NOT NULL, how_to_apply TEXT NOT NULL,
    link TEXT NOT NULL, monthly_value INTEGER NOT NULL, one_time_value INTEGER NOT NULL,
    barriers TEXT NOT NULL, rule TEXT NOT NULL);
CREATE TABLE articles (
    id INTEGER PRIMARY KEY, section TEXT NOT NULL, stage TEXT, title TEXT NOT NULL,
    summary TEXT NOT NULL, body TEXT NOT NULL, read_minutes INTEGER NOT NULL);
CREATE TABLE journey_stages (
    key TEXT PRIMARY KEY, position INTEGER NOT NULL, title TEXT NOT NULL,
    description TEXT NOT NULL, checklist TEXT NOT NULL, service_categories TEXT NOT NULL,
    benefit_keys TEXT NOT NULL);
CREATE TABLE club_offers (
    id INTEGER PRIMARY KEY, partner TEXT NOT NULL, category TEXT NOT NULL, title TEXT NOT NULL,
    description TEXT NOT NULL, discount_percent INTEGER NOT NULL, min_children INTEGER NOT NULL,
    city_id INTEGER REFERENCES cities(id));
CREATE TABLE stories (
    id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER REFERENCES users(id),
    author_alias TEXT NOT NULL, topic TEXT NOT NULL, title TEXT NOT NULL, body TEXT NOT NULL,
    children_count INTEGER NOT NULL, base_likes INTEGER NOT NULL DEFAULT 0,
    status TEXT NOT NULL CHECK (status IN ('pending', 'approved', 'rejected')),
    created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP);
CREATE TABLE story_likes (
    story_id INTEGER NOT NULL REFERENCES stories(id) ON DELETE CASCADE,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    PRIMARY KEY (story_id, user_id));
CREATE TABLE market_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER REFERENCES users(id),
    city_id INTEGER NOT NULL REFERENCES cities(id), title TEXT NOT NULL, description TEXT NOT NULL,
    category TEXT NOT NULL, condition TEXT NOT NULL, mode TEXT NOT NULL, price INTEGER NOT NULL,
    contact TEXT NOT NULL, created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP);
CREATE TABLE plan_requests (
    id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER NOT NULL REFERENCES users(id),
    message TEXT NOT NULL, barriers TEXT NOT NULL, plan TEXT NOT NULL,
    created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP);
CREATE TABLE plan_feedback (
    request_id INTEGER NOT NULL REFERENCES plan_requests(id) ON DELETE CASCADE,
    status TEXT NOT NULL, created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
    PRIMARY KEY (request_id, status));
)sql";

// Sessions end after a time without use; indexes for what the lists filter and sort on.
const char *const kSchemaV2 = R"sql(
ALTER TABLE sessions ADD COLUMN last_used_at INTEGER NOT NULL DEFAULT 0;
UPDATE sessions SET last_used_at = CAST(strftime('%s', 'now') AS INTEGER);
CREATE INDEX sessions_by_user ON sessions(user_id);
CREATE INDEX market_by_city ON market_items(city_id, id);
CREATE INDEX stories_by_status ON stories(status, topic, id);
CREATE INDEX articles_by_section ON articles(section, id);
)sql";

// Sign-in attempts, shared by every instance and kept across restarts.
const char *const kSchemaV3 = R"sql(
CREATE TABLE sign_in_attempts (phone TEXT NOT NULL, address TEXT NOT NULL, at INTEGER NOT NULL);
CREATE INDEX sign_in_attempts_by_address ON sign_in_attempts(address, at);
CREATE INDEX sign_in_attempts_by_time ON sign_in_attempts(at);
)sql";

// Takes the statement by value, so it ends with the call and cannot stay open on the connection.
// The element type follows from what read returns, and a query without rows gives an empty vector.
// Parameters must already be bound.
template <typename Read>
auto collect(Statement statement, Read read)
{
    std::vector<decltype(read(statement))> result;
    while (statement.step())
        result.push_back(read(statement));
    return result;
}

// The statement text for the filters present, with their values in order.
class QueryBuilder {
public:
    // The select text must not contain a WHERE of its own, because the first condition added
    // brings that word.
    explicit QueryBuilder(std::string select) { _query.sql = std::move(select); }

    // An absent filter adds neither text nor value, so the placeholders of later filters move up
    // and stay without gaps.
    template <typename T>
    QueryBuilder &where(const char *condition, const std::optional<T> &value)
    {
        if (value)
            where(condition, *value);
        return *this;
    }
    // The value is stored first and the size of the list then serves as its placeholder number,
    // which keeps text and values in step: the first value becomes ?1, the next ?2. The condition
    // ends in its operator, as in "city_id =".
    QueryBuilder &where(const char *condition, std::variant<std::int64_t, std::string> value)
    {
        _query.values.push_back(std::move(value));
        return whereText(std::string(condition) + " ?" + std::to_string(_query.values.size()));
    }
    // An empty list means no restriction, not a match with nothing. Each value gets its own
    // placeholder, so the text grows with the list.
    QueryBuilder &whereIn(const char *column, const std::vector<std::string> &values)
    {
        if (values.empty())
            return *this;
        std::string condition = std::string(column) + " IN (";
        for (const std::string &value : values) {
            _query.values.emplace_back(value);
            // An opening bracket at the end marks the first element, which takes no comma. With
            // one value bound earlier, two elements give "(?2, ?3)".
            condition += (condition.back() == '(' ? "?" : ", ?") + std::to_string(_query.values.size());
        }
        return whereText(condition + ")");
    }
    // Comes last in a chain: the query is moved out, which leaves the builder spent. The order is
    // pasted in as text, so it has to be a fixed string and not request data.
    FilteredQuery orderBy(const char *order)
    {
        _query.sql += std::string(" ORDER BY ") + order;
        return std::move(_query);
    }

private:
    // The flag decides between WHERE for the first condition and AND for the later ones, so every
    // condition has to pass through here.
    QueryBuilder &whereText(const std::string &condition)
    {
        _query.sql += (_hasWhere ? " AND " : " WHERE ") + condition;
        _hasWhere = true;
        return *this;
    }

    FilteredQuery _query;
    bool _hasWhere = false;
};

// SQLite numbers parameters from 1, hence the increment before use. The visit picks the integer or
// the text overload of bind from what each variant holds.
void bindQuery(Statement &statement, const FilteredQuery &query)
{
    int index = 0;
    for (const auto &value : query.values)
        std::visit([&](const auto &v) { statement.bind(++index, v); }, value);
}

// The query is taken by reference and has to live until the rows are read. The callers pass a
// temporary, which lasts until the whole call expression ends.
template <typename Read>
auto collectQuery(const Database &db, const FilteredQuery &query, Read read)
{
    Statement statement = db.prepare(query.sql);
    bindQuery(statement, query);
    return collect(std::move(statement), read);
}

// The statement is local and closed on return, so this can be used inside a transaction ahead of
// its commit. An unknown id gives an empty result.
std::optional<User> userById(const Database &db, Id userId)
{
    auto select = db.prepare(kUserById);
    select.bindAll(userId);
    if (!select.step())
        return std::nullopt;
    return readUser(select);
}

} // namespace

// With city 3, no price limit and categories "a" and "b", the text ends in WHERE city_id = ?1 AND
// category IN (?2, ?3) ORDER BY id, and the values are 3, "a", "b". The price limit is converted
// to the 64-bit integer that the value list holds.
FilteredQuery centersQuery(const CenterQuery &query)
{
    return QueryBuilder("SELECT id, city_id, category, name, address, phone, lat, lng, description, price_level, "
                        "rating, verified FROM centers")
        .where("city_id =", query.cityId)
        .where("price_level <=", query.maxPriceLevel ? std::optional<std::int64_t>(*query.maxPriceLevel)
                                                     : std::nullopt)
        .whereIn("category", query.categories)
        .orderBy("id");
}

// Highest id first. With a city given, the index market_by_city on (city_id, id) can supply the
// rows in this order when walked backwards.
FilteredQuery marketQuery(const MarketQuery &query)
{
    return QueryBuilder("SELECT id, city_id, title, description, category, condition, mode, price, contact "
                        "FROM market_items")
        .where("city_id =", query.cityId)
        .where("category =", query.category)
        .where("mode =", query.mode)
        .orderBy("id DESC");
}

// The status condition is always present and always ?1, so a topic, when given, is ?2. The columns
// of stories_by_status follow the same sequence: status, topic, id.
FilteredQuery storiesQuery(const std::optional<std::string> &topic)
{
    return QueryBuilder(std::string("SELECT ") + kStoryColumns + " FROM stories s")
        .where("s.status =", std::variant<std::int64_t, std::string>(std::string("approved")))
        .where("s.topic =", topic)
        .orderBy("s.id");
}

FilteredQuery articlesQuery(const std::optional<std::string> &section)
{
    return QueryBuilder("SELECT id, section, stage, title, summary, body, read_minutes FROM articles")
        .where("section =", section)
        .orderBy("id");
}

// The factory captures the path by value because the pool may call it long after the constructor's
// argument is gone. A failed migration throws from here, so no store exists on an outdated schema.
SqliteStore::SqliteStore(const std::string &path, const seed::Catalogue &seed, StoreSettings settings)
    : _settings(settings), _pool([path] { return std::make_unique<Database>(path); }, settings.connections)
{
    migrate(seed);
}

// Reads the stored version, runs the steps from that index on and records the new version, all in
// one transaction. A new file at 0 runs all four steps; a file at 2 runs only the last two and
// ends at 4.
void SqliteStore::migrate(const seed::Catalogue &seed)
{
    writing([&seed](const Database &db) {
        // A position in this list is a stored version number, so steps may only be appended;
        // inserting or reordering would make existing files skip or repeat work. Seeding counts as
        // a step too, which is why it runs once per file.
        const std::vector<std::function<void()>> migrations = {
            [&db] { db.executeScript(kSchemaV1); },
            [&db, &seed] { insertSeed(db, seed); },
            [&db] { db.executeScript(kSchemaV2); },
            [&db] { db.executeScript(kSchemaV3); },
        };
        // Opened before the version is read, so the number and the steps chosen from it belong to
        // the same transaction.
        Transaction transaction(db);
        std::size_t current = 0;
        {
            // The inner block closes this statement before the schema changes and the commit (see
            // signIn).
            auto version = db.prepare("PRAGMA user_version");
            version.step();
            current = static_cast<std::size_t>(version.integer(0));
        }
        // An equal version is normal and leaves the loop below with nothing to do. A higher one,
        // such as 5 against four steps, means tables this code does not know.
        if (current > migrations.size())
            throw SqliteError("the database was written by a newer nestara-server");
        for (std::size_t step = current; step < migrations.size(); ++step)
            migrations[step]();
        // PRAGMA takes no parameters; the value is our own constant.
        db.executeScript(("PRAGMA user_version = " + std::to_string(migrations.size())).c_str());
        transaction.commit();
    });
}

// Runs a trivial query on a connection obtained as for any other read, so failing to get one with
// a SqliteError also counts as unhealthy. Other exception types pass through to the caller.
bool SqliteStore::healthy()
{
    try {
        return reading([](const Database &db) {
            auto select = db.prepare("SELECT 1");
            return select.step() && select.integer(0) == 1;
        });
    } catch (const SqliteError &) {
        return false;
    }
}

// Registers the phone if it is new and opens a session in the same transaction, so a new user is
// not stored without the session. The caller supplies the hash of the token, which is what the
// session row keeps.
SignInResult SqliteStore::signIn(const std::string &phone, const std::string &tokenHash,
                                 const std::string &newUserCode)
{
    const std::int64_t now = unixNow();
    // count() drops the unit, so the limit has to be in the unit of unixNow. With now at 10000 and
    // a limit of 3600, the cutoff is 6400.
    const std::int64_t expired = now - _settings.sessionIdleLimit.count();
    return writing([&](const Database &db) {
        Transaction transaction(db);
        db.execute(kInsertUser, phone,
                   newUserCode);
        // Whether the insert changed a row tells a new phone from a known one. It has to be read
        // here, because the statements below replace the connection's change count. The select
        // that follows finds the user in both cases.
        const bool isNew = db.changes() > 0;
        std::optional<User> user;
        {
            // Finished before the commit: a statement still open there keeps the connection in a read
            // transaction, the commit cannot checkpoint, and the write-ahead log grows with every sign-in.
            auto select = db.prepare(kUserByPhone);
            select.bindAll(phone);
            if (select.step())
                user = readUser(select);
        }
        if (!user)
            throw SqliteError("user vanished during sign-in");
        db.execute(kDeleteIdleSessions, user->id, expired);
        db.execute(kInsertSession, tokenHash,
                   user->id, now);
        transaction.commit();
        return SignInResult{std::move(*user), isNew};
    });
}

// Looks up the session in a read and writes only when its time of last use has become old enough,
// so most lookups within an interval need no write lock. An unknown or idle session gives an empty
// result.
std::optional<User> SqliteStore::userByTokenHash(const std::string &tokenHash)
{
    const std::int64_t now = unixNow();
    const std::int64_t idle = _settings.sessionIdleLimit.count();
    const std::int64_t touchAfter = sessionTouchInterval(_settings.sessionIdleLimit);
    std::int64_t lastUsed = 0;
    auto user = reading([&](const Database &db) -> std::optional<User> {
        auto select = db.prepare(kSessionUser);
        select.bindAll(tokenHash, now - idle);
        if (!select.step())
            return std::nullopt;
        // Column 5 of kSessionUser, behind the columns of the user, is the time of last use; a
        // change to that select has to keep this position. The value leaves the callback through
        // the captured reference.
        lastUsed = select.integer(5);
        return readUser(select);
    });
    // With an interval of 60 and a last use at 10000, a request at 10059 only reads and one at
    // 10060 writes. The stored time can therefore trail the real last use by less than one
    // interval. The write is a separate callback, started after the read has ended.
    if (user && now - lastUsed >= touchAfter) {
        writing([&](const Database &db) {
            db.execute(kTouchSession, now, tokenHash);
        });
    }
    return user;
}

// Returns an empty value when the attempt is admitted, otherwise how long to wait. Counting and
// recording share one transaction, so two simultaneous attempts cannot both take the last free
// place.
std::optional<std::chrono::seconds> SqliteStore::admitSignIn(const std::string &phone, const std::string &address,
                                                             const SignInQuota &quota, std::int64_t now)
{
    const std::int64_t since = now - quota.window.count();
    return writing([&](const Database &db) {
        // The writing transaction counts the attempts of every process one at a time.
        Transaction transaction(db);
        // The cutoff is the start of the window: a window of 600 at time 10000 gives 9400.
        // Clearing older attempts on each call keeps the table from growing without end.
        db.execute(kForgetSignIns, since);
        // The statement closes when the lambda returns, so neither count is still open at the
        // commit. The values follow each statement's own parameter order: the address comes first
        // here, the phone in the insert below.
        const auto attempts = [&db](const char *sql, const auto &...values) {
            auto select = db.prepare(sql);
            select.bindAll(values...);
            select.step();
            return AttemptCount{select.integer(0), select.integer(1)};
        };
        // An empty optional compares less than any value, so the longer wait wins and the result
        // is empty only if both limits admit the attempt. For example, no wait and 30 seconds give
        // 30 seconds.
        const auto wait =
            std::max(waitForAttempt(attempts(kSignInsOfPhoneAndAddress, address, phone, since), quota.perPhoneAndAddress,
                                    quota.window, now),
                     waitForAttempt(attempts(kSignInsOfAddress, address, since), quota.perAddress, quota.window, now));
        // A refused attempt is not recorded, so repeated tries during the wait do not prolong it.
        // The commit runs either way and keeps the clearing of old attempts.
        if (!wait)
            db.execute(kInsertSignIn, phone, address, now);
        transaction.commit();
        return wait;
    });
}

// The count is read inside the callback because it belongs to this connection, which other work
// may use afterwards.
int SqliteStore::revokeSessions(const std::string &phone)
{
    return writing([&](const Database &db) {
        db.execute(kRevokeSessions, phone);
        return db.changes();
    });
}

// Name, gender and the read of the result form one transaction, so the returned user is the state
// being committed. An unknown id throws before the commit.
User SqliteStore::updateUser(Id userId, const std::string &name,
                             const std::optional<std::optional<std::string>> &gender)
{
    return writing([&](const Database &db) {
        Transaction transaction(db);
        db.execute(kUpdateUserName, name, userId);
        // The outer optional says whether to touch the gender at all; the inner one is the new
        // value and may itself be empty. An absent outer value leaves the stored gender as it is.
        if (gender)
            db.execute(kUpdateUserGender, *gender, userId);
        const auto user = userById(db, userId);
        if (!user)
            throw SqliteError("unknown user");
        transaction.commit();
        return *user;
    });
}

std::optional<FamilyProfile> SqliteStore::family(Id userId)
{
    return reading([&](const Database &db) -> std::optional<FamilyProfile> {
        auto select = db.prepare(kFamilySelect);
        select.bindAll(userId);
        if (!select.step())
            return std::nullopt;
        return readFamily(select);
    });
}

// A single statement is atomic by itself, so no Transaction is needed. The arguments are matched
// by position and have to stay in the parameter order of kFamilyUpsert.
void SqliteStore::saveFamily(Id userId, const FamilyProfile &p)
{
    writing([&](const Database &db) {
        db.execute(kFamilyUpsert, userId, p.cityId, p.maritalStatus, p.stage, p.childrenCount, p.monthlyIncome,
                   p.housingStatus, p.monthlyHousingCost, p.fatherEmployment, p.motherEmployment, p.hasInsurance);
    });
}

std::vector<City> SqliteStore::cities()
{
    // The reader is a function template, so its argument has to be spelled out; collect could not
    // deduce it from the bare name.
    return reading([](const Database &db) {
        return collect(db.prepare(kCitiesSelect),
                       readCity<Statement>);
    });
}

std::optional<City> SqliteStore::city(Id cityId)
{
    return reading([&](const Database &db) -> std::optional<City> {
        auto select =
            db.prepare(kCitySelect);
        select.bindAll(cityId);
        if (!select.step())
            return std::nullopt;
        return readCity(select);
    });
}

std::vector<BarrierOption> SqliteStore::barriers()
{
    return reading([](const Database &db) { return collect(db.prepare(kBarriersSelect), readBarrier<Statement>); });
}

std::vector<ServiceCenter> SqliteStore::centers(const CenterQuery &query)
{
    return reading([&](const Database &db) { return collectQuery(db, centersQuery(query), readCenter<Statement>); });
}

std::vector<Benefit> SqliteStore::benefits()
{
    return reading([](const Database &db) { return collect(db.prepare(kBenefitsSelect), readBenefit<Statement>); });
}

std::vector<Article> SqliteStore::articles(const std::optional<std::string> &section)
{
    return reading([&](const Database &db) { return collectQuery(db, articlesQuery(section), readArticle<Statement>); });
}

std::vector<JourneyStage> SqliteStore::journeyStages()
{
    return reading([](const Database &db) { return collect(db.prepare(kJourneySelect), readJourneyStage<Statement>); });
}

// The optional is bound even when empty, so the statement text stays fixed, unlike the filtered
// lists that leave an absent condition out.
std::vector<ClubOffer> SqliteStore::clubOffers(const std::optional<Id> &cityId)
{
    return reading([&](const Database &db) {
        auto select = db.prepare(kClubOffersSelect);
        select.bindAll(cityId);
        return collect(std::move(select), readClubOffer<Statement>);
    });
}

std::vector<Story> SqliteStore::approvedStories(const std::optional<std::string> &topic)
{
    return reading([&](const Database &db) { return collectQuery(db, storiesQuery(topic), readStory<Statement>); });
}

// The id is taken inside the callback, while this connection is still held and no other insert can
// have replaced it.
Id SqliteStore::submitStory(Id userId, const StoryDraft &draft)
{
    return writing([&](const Database &db) {
        db.execute(kInsertStory,
                   userId, draft.authorAlias, draft.topic, draft.title, draft.body);
        return db.lastInsertId();
    });
}

// Returns the like count after the insert, or an empty value when kApprovedStory finds no such
// story. The same lambda serves as the check before the insert and as the count after it.
std::optional<std::int64_t> SqliteStore::likeStory(Id storyId, Id userId)
{
    return writing([&](const Database &db) -> std::optional<std::int64_t> {
        // Each read finishes before the commit (see signIn).
        const auto likes = [&]() -> std::optional<std::int64_t> {
            auto select = db.prepare(kApprovedStory);
            select.bindAll(storyId);
            if (!select.step())
                return std::nullopt;
            return readStory(select).likes;
        };
        Transaction transaction(db);
        // Leaves without a commit; only a read has happened so far, so nothing is lost.
        if (!likes())
            return std::nullopt;
        db.execute(kInsertLike, storyId,
                   userId);
        const auto count = likes();
        transaction.commit();
        return count;
    });
}

std::vector<MarketItem> SqliteStore::marketItems(const MarketQuery &query)
{
    return reading([&](const Database &db) { return collectQuery(db, marketQuery(query), readMarketItem<Statement>); });
}

// Any id in the passed item is ignored. The result is a copy of the caller's item with the new id
// filled in, not a row read back from the table.
MarketItem SqliteStore::addMarketItem(Id userId, const MarketItem &m)
{
    return writing([&](const Database &db) {
        db.execute(kInsertMarketItem,
                   userId, m.cityId, m.title, m.description, m.category, m.condition, m.mode, m.price, m.contact);
        MarketItem stored = m;
        stored.id = db.lastInsertId();
        return stored;
    });
}

// The barrier keys are flattened into one text by encodeList, since the table holds them in a
// single column; the plan is stored as the JSON text given.
Id SqliteStore::savePlanRequest(Id userId, const PlanRecord &record)
{
    return writing([&](const Database &db) {
        db.execute(kInsertPlanRequest, userId,
                   record.message, encodeList(record.barrierKeys), record.planJson);
        return db.lastInsertId();
    });
}

// The ownership check and the insert share a transaction, so the request cannot change in between.
// A request of another user gets the same answer as one that does not exist.
FeedbackOutcome SqliteStore::recordFeedback(Id requestId, Id userId, const std::string &status)
{
    return writing([&](const Database &db) {
        Transaction transaction(db);
        // Only the flag leaves the inner block, so the select is closed before the insert and the
        // commit.
        bool owned = false;
        {
            auto owner = db.prepare(kOwnedPlanRequest);
            owner.bindAll(requestId, userId);
            owned = owner.step();
        }
        if (!owned)
            return FeedbackOutcome::NoSuchRequest;
        db.execute(kInsertFeedback,
                   requestId, status);
        transaction.commit();
        return FeedbackOutcome::Recorded;
    });
}

// The join on the owner makes another user's request look like one without feedback: both give an
// empty list. Sorting by rowid follows insertion order, which created_at cannot settle for entries
// made within the same second.
std::vector<std::string> SqliteStore::feedback(Id requestId, Id userId)
{
    return reading([&](const Database &db) {
        auto select = db.prepare("SELECT f.status FROM plan_feedback f JOIN plan_requests r ON r.id = f.request_id "
                                 "WHERE f.request_id = ?1 AND r.user_id = ?2 ORDER BY f.rowid");
        select.bindAll(requestId, userId);
        return collect(std::move(select), [](const Statement &row) { return row.text(0); });
    });
}

std::vector<Story> SqliteStore::pendingStories()
{
    return reading([](const Database &db) {
        return collect(db.prepare(kPendingStories), readStory<Statement>);
    });
}

// False means that the update changed no row, as with an unknown id. Every decision other than
// Approve is stored as "rejected"; both words have to match the CHECK on stories.status.
bool SqliteStore::reviewStory(Id storyId, StoryDecision decision)
{
    return writing([&](const Database &db) {
        db.execute(kReviewStory, storyId,
                   decision == StoryDecision::Approve ? "approved" : "rejected");
        return db.changes() > 0;
    });
}

} // namespace nestara::server
