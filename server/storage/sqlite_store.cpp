#include "server/storage/sqlite_store.h"

#include "server/seed/seed_catalogue.h"
#include "server/storage/sqlite_queries.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <functional>
#include <variant>

namespace nestara::server {

namespace {

using Json = nlohmann::json;

// Lists and rules are kept as JSON text in their row; they are only ever read whole.
std::string encodeList(const std::vector<std::string> &values)
{
    return Json(values).dump();
}

std::vector<std::string> decodeList(const std::string &text)
{
    return Json::parse(text).get<std::vector<std::string>>();
}

std::string encodeRule(const EligibilityRule &rule)
{
    Json json = {
        {"marital_statuses", rule.maritalStatuses},
        {"min_children", rule.minChildren},
        {"max_monthly_income", rule.maxMonthlyIncome},
        {"housing_statuses", rule.housingStatuses},
        {"stages", rule.stages},
        {"mother_employments", rule.motherEmployments},
    };
    json["max_children"] = rule.maxChildren ? Json(*rule.maxChildren) : Json(nullptr);
    json["has_insurance"] = rule.hasInsurance ? Json(*rule.hasInsurance) : Json(nullptr);
    return json.dump();
}

EligibilityRule decodeRule(const std::string &text)
{
    const Json json = Json::parse(text);
    EligibilityRule rule;
    rule.maritalStatuses = json.at("marital_statuses").get<std::vector<std::string>>();
    rule.minChildren = json.at("min_children").get<int>();
    rule.maxMonthlyIncome = json.at("max_monthly_income").get<std::int64_t>();
    rule.housingStatuses = json.at("housing_statuses").get<std::vector<std::string>>();
    rule.stages = json.at("stages").get<std::vector<std::string>>();
    rule.motherEmployments = json.at("mother_employments").get<std::vector<std::string>>();
    if (!json.at("max_children").is_null())
        rule.maxChildren = json.at("max_children").get<int>();
    if (!json.at("has_insurance").is_null())
        rule.hasInsurance = json.at("has_insurance").get<bool>();
    return rule;
}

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

constexpr const char *kStoryColumns =
    "s.id, s.author_alias, s.topic, s.title, s.body, s.children_count, "
    "s.base_likes + (SELECT COUNT(*) FROM story_likes l WHERE l.story_id = s.id)";

City readCity(const Statement &row)
{
    return City{row.integer(0), row.text(1), row.text(2), row.real(3), row.real(4), row.real(5), row.integer(6)};
}

User readUser(const Statement &row)
{
    return User{row.integer(0), row.text(1), row.optionalText(2), row.optionalText(3), row.text(4)};
}

Story readStory(const Statement &row)
{
    return Story{row.integer(0), row.text(1), row.text(2), row.text(3), row.text(4),
                 static_cast<int>(row.integer(5)), row.integer(6)};
}

MarketItem readMarketItem(const Statement &row)
{
    return MarketItem{row.integer(0), row.integer(1), row.text(2), row.text(3), row.text(4),
                      row.text(5), row.text(6), row.integer(7), row.text(8)};
}

std::int64_t unixNow()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void insertSeed(const Database &db, const seed::Catalogue &seed);

template <typename T>
std::vector<T> collect(Statement statement, const std::function<T(const Statement &)> &read)
{
    std::vector<T> result;
    while (statement.step())
        result.push_back(read(statement));
    return result;
}

// The statement text for the filters present, with their values in order.
class QueryBuilder {
public:
    explicit QueryBuilder(std::string select) { _query.sql = std::move(select); }

    template <typename T>
    QueryBuilder &where(const char *condition, const std::optional<T> &value)
    {
        if (value)
            where(condition, *value);
        return *this;
    }
    QueryBuilder &where(const char *condition, std::variant<std::int64_t, std::string> value)
    {
        _query.values.push_back(std::move(value));
        return whereText(std::string(condition) + " ?" + std::to_string(_query.values.size()));
    }
    QueryBuilder &whereIn(const char *column, const std::vector<std::string> &values)
    {
        if (values.empty())
            return *this;
        std::string condition = std::string(column) + " IN (";
        for (const std::string &value : values) {
            _query.values.emplace_back(value);
            condition += (condition.back() == '(' ? "?" : ", ?") + std::to_string(_query.values.size());
        }
        return whereText(condition + ")");
    }
    FilteredQuery orderBy(const char *order)
    {
        _query.sql += std::string(" ORDER BY ") + order;
        return std::move(_query);
    }

private:
    QueryBuilder &whereText(const std::string &condition)
    {
        _query.sql += (_hasWhere ? " AND " : " WHERE ") + condition;
        _hasWhere = true;
        return *this;
    }

    FilteredQuery _query;
    bool _hasWhere = false;
};

void bindQuery(Statement &statement, const FilteredQuery &query)
{
    int index = 0;
    for (const auto &value : query.values)
        std::visit([&](const auto &v) { statement.bind(++index, v); }, value);
}

ServiceCenter readCenter(const Statement &row)
{
    return ServiceCenter{row.integer(0), row.integer(1), row.text(2), row.text(3), row.text(4),
                         row.text(5), row.real(6), row.real(7), row.text(8),
                         static_cast<int>(row.integer(9)), row.real(10), row.integer(11) != 0,
                         std::nullopt};
}

template <typename T>
std::vector<T> collectQuery(const Database &db, const FilteredQuery &query, T (*read)(const Statement &))
{
    Statement statement = db.prepare(query.sql);
    bindQuery(statement, query);
    std::vector<T> result;
    while (statement.step())
        result.push_back(read(statement));
    return result;
}

std::optional<User> userById(const Database &db, Id userId)
{
    auto select = db.prepare("SELECT id, phone, name, gender, verify_code FROM users WHERE id = ?1");
    select.bindAll(userId);
    if (!select.step())
        return std::nullopt;
    return readUser(select);
}

} // namespace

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

FilteredQuery marketQuery(const MarketQuery &query)
{
    return QueryBuilder("SELECT id, city_id, title, description, category, condition, mode, price, contact "
                        "FROM market_items")
        .where("city_id =", query.cityId)
        .where("category =", query.category)
        .where("mode =", query.mode)
        .orderBy("id DESC");
}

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

SqliteStore::SqliteStore(const std::string &path, const seed::Catalogue &seed, StoreSettings settings)
    : _settings(settings), _pool(path, settings.connections)
{
    migrate(seed);
}

void SqliteStore::migrate(const seed::Catalogue &seed)
{
    writing([&seed](const Database &db) {
        const std::vector<std::function<void()>> migrations = {
            [&db] { db.executeScript(kSchemaV1); },
            [&db, &seed] { insertSeed(db, seed); },
            [&db] { db.executeScript(kSchemaV2); },
        };
        Transaction transaction(db);
        std::size_t current = 0;
        {
            auto version = db.prepare("PRAGMA user_version");
            version.step();
            current = static_cast<std::size_t>(version.integer(0));
        }
        if (current > migrations.size())
            throw SqliteError("the database was written by a newer nestara-server");
        for (std::size_t step = current; step < migrations.size(); ++step)
            migrations[step]();
        // PRAGMA takes no parameters; the value is our own constant.
        db.executeScript(("PRAGMA user_version = " + std::to_string(migrations.size())).c_str());
        transaction.commit();
    });
}

namespace {

void insertSeed(const Database &db, const seed::Catalogue &seed)
{
    int position = 0;
    for (const City &c : seed.cities)
        db.execute("INSERT INTO cities VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)", c.id, ++position, c.name,
                   c.province, c.lat, c.lng, c.costIndex, c.typicalRent);
    position = 0;
    for (const BarrierOption &b : seed.barriers)
        db.execute("INSERT INTO barriers VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)", b.key, ++position,
                   b.title, encodeList(b.keywords), encodeList(b.serviceCategories), b.storyTopic, b.learnSection,
                   b.stepTitle, b.stepDetail, b.stepTarget);
    for (const ServiceCenter &c : seed.centers)
        db.execute("INSERT INTO centers VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)", c.id, c.cityId,
                   c.category, c.name, c.address, c.phone, c.lat, c.lng, c.description, c.priceLevel, c.rating,
                   c.verified);
    for (const Benefit &b : seed.benefits)
        db.execute("INSERT INTO benefits VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)", b.id, b.key,
                   b.title, b.kind, b.organization, b.description, b.howToApply, b.link, b.monthlyValue,
                   b.oneTimeValue, encodeList(b.barriers), encodeRule(b.rule));
    for (const Article &a : seed.articles)
        db.execute("INSERT INTO articles VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)", a.id, a.section, a.stage, a.title,
                   a.summary, a.body, a.readMinutes);
    for (const JourneyStage &s : seed.journeyStages)
        db.execute("INSERT INTO journey_stages VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)", s.key, s.order, s.title,
                   s.description, encodeList(s.checklist), encodeList(s.serviceCategories),
                   encodeList(s.benefitKeys));
    for (const ClubOffer &o : seed.clubOffers)
        db.execute("INSERT INTO club_offers VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)", o.id, o.partner, o.category,
                   o.title, o.description, o.discountPercent, o.minChildren, o.cityId);
    for (const Story &s : seed.stories)
        db.execute("INSERT INTO stories (author_alias, topic, title, body, children_count, base_likes, status) "
                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'approved')",
                   s.authorAlias, s.topic, s.title, s.body, s.childrenCount, s.likes);
    for (const MarketItem &m : seed.marketItems)
        db.execute("INSERT INTO market_items (city_id, title, description, category, condition, mode, price, "
                   "contact) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                   m.cityId, m.title, m.description, m.category, m.condition, m.mode, m.price, m.contact);
}

} // namespace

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

SignInResult SqliteStore::signIn(const std::string &phone, const std::string &tokenHash,
                                 const std::string &newUserCode)
{
    const std::int64_t now = unixNow();
    const std::int64_t expired = now - _settings.sessionIdleLimit.count();
    return writing([&](const Database &db) {
        Transaction transaction(db);
        db.execute("INSERT INTO users (phone, verify_code) VALUES (?1, ?2) ON CONFLICT (phone) DO NOTHING", phone,
                   newUserCode);
        const bool isNew = db.changes() > 0;
        std::optional<User> user;
        {
            // Finished before the commit: a statement still open there keeps the connection in a read
            // transaction, the commit cannot checkpoint, and the write-ahead log grows with every sign-in.
            auto select = db.prepare("SELECT id, phone, name, gender, verify_code FROM users WHERE phone = ?1");
            select.bindAll(phone);
            if (select.step())
                user = readUser(select);
        }
        if (!user)
            throw SqliteError("user vanished during sign-in");
        db.execute("DELETE FROM sessions WHERE user_id = ?1 AND last_used_at < ?2", user->id, expired);
        db.execute("INSERT INTO sessions (token_hash, user_id, last_used_at) VALUES (?1, ?2, ?3)", tokenHash,
                   user->id, now);
        transaction.commit();
        return SignInResult{std::move(*user), isNew};
    });
}

std::optional<User> SqliteStore::userByTokenHash(const std::string &tokenHash)
{
    const std::int64_t now = unixNow();
    const std::int64_t idle = _settings.sessionIdleLimit.count();
    // Activity is written at most every so often, so a busy session does not make every read a write.
    const std::int64_t touchAfter = std::clamp<std::int64_t>(idle / 4, 1, 3600);
    std::int64_t lastUsed = 0;
    auto user = reading([&](const Database &db) -> std::optional<User> {
        auto select = db.prepare("SELECT u.id, u.phone, u.name, u.gender, u.verify_code, s.last_used_at "
                                 "FROM sessions s JOIN users u ON u.id = s.user_id "
                                 "WHERE s.token_hash = ?1 AND s.last_used_at > ?2");
        select.bindAll(tokenHash, now - idle);
        if (!select.step())
            return std::nullopt;
        lastUsed = select.integer(5);
        return readUser(select);
    });
    if (user && now - lastUsed >= touchAfter) {
        writing([&](const Database &db) {
            db.execute("UPDATE sessions SET last_used_at = ?1 WHERE token_hash = ?2", now, tokenHash);
        });
    }
    return user;
}

int SqliteStore::revokeSessions(const std::string &phone)
{
    return writing([&](const Database &db) {
        db.execute("DELETE FROM sessions WHERE user_id = (SELECT id FROM users WHERE phone = ?1)", phone);
        return db.changes();
    });
}

User SqliteStore::updateUser(Id userId, const std::string &name,
                             const std::optional<std::optional<std::string>> &gender)
{
    return writing([&](const Database &db) {
        Transaction transaction(db);
        db.execute("UPDATE users SET name = ?1 WHERE id = ?2", name, userId);
        if (gender)
            db.execute("UPDATE users SET gender = ?1 WHERE id = ?2", *gender, userId);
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
        auto select = db.prepare(
            "SELECT city_id, marital_status, stage, children_count, monthly_income, housing_status, "
            "monthly_housing_cost, father_employment, mother_employment, has_insurance FROM families WHERE user_id = ?1");
        select.bindAll(userId);
        if (!select.step())
            return std::nullopt;
        return FamilyProfile{select.optionalInteger(0), select.text(1), select.text(2), select.integer(3),
                             select.integer(4), select.text(5), select.integer(6), select.text(7),
                             select.text(8), select.integer(9) != 0};
    });
}

void SqliteStore::saveFamily(Id userId, const FamilyProfile &p)
{
    writing([&](const Database &db) {
        db.execute("INSERT INTO families (user_id, city_id, marital_status, stage, children_count, monthly_income, "
                   "housing_status, monthly_housing_cost, father_employment, mother_employment, has_insurance) "
                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11) ON CONFLICT (user_id) DO UPDATE SET "
                   "city_id = excluded.city_id, marital_status = excluded.marital_status, stage = excluded.stage, "
                   "children_count = excluded.children_count, monthly_income = excluded.monthly_income, "
                   "housing_status = excluded.housing_status, monthly_housing_cost = excluded.monthly_housing_cost, "
                   "father_employment = excluded.father_employment, mother_employment = excluded.mother_employment, "
                   "has_insurance = excluded.has_insurance, updated_at = CURRENT_TIMESTAMP",
                   userId, p.cityId, p.maritalStatus, p.stage, p.childrenCount, p.monthlyIncome, p.housingStatus,
                   p.monthlyHousingCost, p.fatherEmployment, p.motherEmployment, p.hasInsurance);
    });
}

std::vector<City> SqliteStore::cities()
{
    return reading([](const Database &db) {
        return collect<City>(
            db.prepare("SELECT id, name, province, lat, lng, cost_index, typical_rent FROM cities ORDER BY position"),
            readCity);
    });
}

std::optional<City> SqliteStore::city(Id cityId)
{
    return reading([&](const Database &db) -> std::optional<City> {
        auto select =
            db.prepare("SELECT id, name, province, lat, lng, cost_index, typical_rent FROM cities WHERE id = ?1");
        select.bindAll(cityId);
        if (!select.step())
            return std::nullopt;
        return readCity(select);
    });
}

std::vector<BarrierOption> SqliteStore::barriers()
{
    return reading([](const Database &db) {
        return collect<BarrierOption>(
            db.prepare("SELECT key, title, keywords, service_categories, story_topic, learn_section, step_title, "
                       "step_detail, step_target FROM barriers ORDER BY position"),
            [](const Statement &row) {
                return BarrierOption{row.text(0), row.text(1), decodeList(row.text(2)), decodeList(row.text(3)),
                                     row.text(4), row.text(5), row.text(6), row.text(7), row.text(8)};
            });
    });
}

std::vector<ServiceCenter> SqliteStore::centers(const CenterQuery &query)
{
    return reading([&](const Database &db) { return collectQuery(db, centersQuery(query), readCenter); });
}

std::vector<Benefit> SqliteStore::benefits()
{
    return reading([](const Database &db) {
        return collect<Benefit>(
            db.prepare("SELECT id, key, title, kind, organization, description, how_to_apply, link, monthly_value, "
                       "one_time_value, barriers, rule FROM benefits ORDER BY id"),
            [](const Statement &row) {
                return Benefit{row.integer(0), row.text(1), row.text(2), row.text(3), row.text(4), row.text(5),
                               row.text(6), row.text(7), row.integer(8), row.integer(9), decodeList(row.text(10)),
                               decodeRule(row.text(11))};
            });
    });
}

std::vector<Article> SqliteStore::articles(const std::optional<std::string> &section)
{
    return reading([&](const Database &db) {
        return collectQuery<Article>(db, articlesQuery(section), [](const Statement &row) {
            return Article{row.integer(0), row.text(1), row.optionalText(2), row.text(3), row.text(4), row.text(5),
                           static_cast<int>(row.integer(6))};
        });
    });
}

std::vector<JourneyStage> SqliteStore::journeyStages()
{
    return reading([](const Database &db) {
        return collect<JourneyStage>(
            db.prepare("SELECT key, position, title, description, checklist, service_categories, benefit_keys "
                       "FROM journey_stages ORDER BY position"),
            [](const Statement &row) {
                return JourneyStage{row.text(0), static_cast<int>(row.integer(1)), row.text(2), row.text(3),
                                    decodeList(row.text(4)), decodeList(row.text(5)), decodeList(row.text(6))};
            });
    });
}

std::vector<ClubOffer> SqliteStore::clubOffers(const std::optional<Id> &cityId)
{
    return reading([&](const Database &db) {
        // Offers without a city hold everywhere; a city adds its own partners.
        auto select = db.prepare("SELECT id, partner, category, title, description, discount_percent, min_children, "
                                 "city_id FROM club_offers WHERE city_id IS NULL OR city_id = ?1 "
                                 "ORDER BY min_children, id");
        select.bindAll(cityId);
        return collect<ClubOffer>(std::move(select), [](const Statement &row) {
            return ClubOffer{row.integer(0), row.text(1), row.text(2), row.text(3), row.text(4),
                             static_cast<int>(row.integer(5)), static_cast<int>(row.integer(6)),
                             row.optionalInteger(7)};
        });
    });
}

std::vector<Story> SqliteStore::approvedStories(const std::optional<std::string> &topic)
{
    return reading([&](const Database &db) { return collectQuery(db, storiesQuery(topic), readStory); });
}

Id SqliteStore::submitStory(Id userId, const StoryDraft &draft)
{
    return writing([&](const Database &db) {
        db.execute("INSERT INTO stories (user_id, author_alias, topic, title, body, children_count, status) "
                   "VALUES (?1, ?2, ?3, ?4, ?5, COALESCE((SELECT children_count FROM families WHERE user_id = ?1), 0), "
                   "'pending')",
                   userId, draft.authorAlias, draft.topic, draft.title, draft.body);
        return db.lastInsertId();
    });
}

std::optional<std::int64_t> SqliteStore::likeStory(Id storyId, Id userId)
{
    const std::string countSql = std::string("SELECT ") + kStoryColumns + " FROM stories s WHERE s.id = ?1 AND s.status = 'approved'";
    return writing([&](const Database &db) -> std::optional<std::int64_t> {
        // Each read finishes before the commit (see signIn).
        const auto likes = [&]() -> std::optional<std::int64_t> {
            auto select = db.prepare(countSql);
            select.bindAll(storyId);
            if (!select.step())
                return std::nullopt;
            return readStory(select).likes;
        };
        Transaction transaction(db);
        if (!likes())
            return std::nullopt;
        db.execute("INSERT INTO story_likes (story_id, user_id) VALUES (?1, ?2) ON CONFLICT DO NOTHING", storyId,
                   userId);
        const auto count = likes();
        transaction.commit();
        return count;
    });
}

std::vector<MarketItem> SqliteStore::marketItems(const MarketQuery &query)
{
    return reading([&](const Database &db) { return collectQuery(db, marketQuery(query), readMarketItem); });
}

MarketItem SqliteStore::addMarketItem(Id userId, const MarketItem &m)
{
    return writing([&](const Database &db) {
        db.execute("INSERT INTO market_items (user_id, city_id, title, description, category, condition, mode, "
                   "price, contact) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
                   userId, m.cityId, m.title, m.description, m.category, m.condition, m.mode, m.price, m.contact);
        MarketItem stored = m;
        stored.id = db.lastInsertId();
        return stored;
    });
}

Id SqliteStore::savePlanRequest(Id userId, const PlanRecord &record)
{
    return writing([&](const Database &db) {
        db.execute("INSERT INTO plan_requests (user_id, message, barriers, plan) VALUES (?1, ?2, ?3, ?4)", userId,
                   record.message, encodeList(record.barrierKeys), record.planJson);
        return db.lastInsertId();
    });
}

FeedbackOutcome SqliteStore::recordFeedback(Id requestId, Id userId, const std::string &status)
{
    return writing([&](const Database &db) {
        Transaction transaction(db);
        bool owned = false;
        {
            auto owner = db.prepare("SELECT 1 FROM plan_requests WHERE id = ?1 AND user_id = ?2");
            owner.bindAll(requestId, userId);
            owned = owner.step();
        }
        if (!owned)
            return FeedbackOutcome::NoSuchRequest;
        db.execute("INSERT INTO plan_feedback (request_id, status) VALUES (?1, ?2) ON CONFLICT DO NOTHING",
                   requestId, status);
        transaction.commit();
        return FeedbackOutcome::Recorded;
    });
}

std::vector<std::string> SqliteStore::feedback(Id requestId, Id userId)
{
    return reading([&](const Database &db) {
        auto select = db.prepare("SELECT f.status FROM plan_feedback f JOIN plan_requests r ON r.id = f.request_id "
                                 "WHERE f.request_id = ?1 AND r.user_id = ?2 ORDER BY f.rowid");
        select.bindAll(requestId, userId);
        return collect<std::string>(std::move(select), [](const Statement &row) { return row.text(0); });
    });
}

std::vector<Story> SqliteStore::pendingStories()
{
    return reading([](const Database &db) {
        return collect<Story>(db.prepare(std::string("SELECT ") + kStoryColumns +
                                         " FROM stories s WHERE s.status = 'pending' ORDER BY s.id"),
                              readStory);
    });
}

bool SqliteStore::reviewStory(Id storyId, StoryDecision decision)
{
    return writing([&](const Database &db) {
        db.execute("UPDATE stories SET status = ?2 WHERE id = ?1", storyId,
                   decision == StoryDecision::Approve ? "approved" : "rejected");
        return db.changes() > 0;
    });
}

} // namespace nestara::server
