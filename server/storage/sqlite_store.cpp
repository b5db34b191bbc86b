#include "server/storage/sqlite_store.h"

#include "server/seed/seed_catalogue.h"

#include <nlohmann/json.hpp>

#include <functional>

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

template <typename T>
std::vector<T> collect(Statement statement, const std::function<T(const Statement &)> &read)
{
    std::vector<T> result;
    while (statement.step())
        result.push_back(read(statement));
    return result;
}

} // namespace

SqliteStore::SqliteStore(const std::string &path, const seed::Catalogue &seed) : _db(path)
{
    migrate(seed);
}

void SqliteStore::migrate(const seed::Catalogue &seed)
{
    const std::vector<std::function<void()>> migrations = {
        [this] { _db.executeScript(kSchemaV1); },
        [this, &seed] { insertSeed(seed); },
    };
    std::lock_guard lock(_mutex);
    Transaction transaction(_db);
    auto version = _db.prepare("PRAGMA user_version");
    version.step();
    const auto current = static_cast<std::size_t>(version.integer(0));
    if (current > migrations.size())
        throw SqliteError("the database was written by a newer nestara-server");
    for (std::size_t step = current; step < migrations.size(); ++step)
        migrations[step]();
    // PRAGMA takes no parameters; the value is our own constant.
    _db.executeScript(("PRAGMA user_version = " + std::to_string(migrations.size())).c_str());
    transaction.commit();
}

void SqliteStore::insertSeed(const seed::Catalogue &seed)
{
    int position = 0;
    for (const City &c : seed.cities)
        _db.execute("INSERT INTO cities VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)", c.id, ++position, c.name,
                    c.province, c.lat, c.lng, c.costIndex, c.typicalRent);
    position = 0;
    for (const BarrierOption &b : seed.barriers)
        _db.execute("INSERT INTO barriers VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)", b.key, ++position,
                    b.title, encodeList(b.keywords), encodeList(b.serviceCategories), b.storyTopic, b.learnSection,
                    b.stepTitle, b.stepDetail, b.stepTarget);
    for (const ServiceCenter &c : seed.centers)
        _db.execute("INSERT INTO centers VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)", c.id, c.cityId,
                    c.category, c.name, c.address, c.phone, c.lat, c.lng, c.description, c.priceLevel, c.rating,
                    c.verified);
    for (const Benefit &b : seed.benefits)
        _db.execute("INSERT INTO benefits VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)", b.id, b.key,
                    b.title, b.kind, b.organization, b.description, b.howToApply, b.link, b.monthlyValue,
                    b.oneTimeValue, encodeList(b.barriers), encodeRule(b.rule));
    for (const Article &a : seed.articles)
        _db.execute("INSERT INTO articles VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)", a.id, a.section, a.stage, a.title,
                    a.summary, a.body, a.readMinutes);
    for (const JourneyStage &s : seed.journeyStages)
        _db.execute("INSERT INTO journey_stages VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)", s.key, s.order, s.title,
                    s.description, encodeList(s.checklist), encodeList(s.serviceCategories),
                    encodeList(s.benefitKeys));
    for (const ClubOffer &o : seed.clubOffers)
        _db.execute("INSERT INTO club_offers VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)", o.id, o.partner, o.category,
                    o.title, o.description, o.discountPercent, o.minChildren, o.cityId);
    for (const Story &s : seed.stories)
        _db.execute("INSERT INTO stories (author_alias, topic, title, body, children_count, base_likes, status) "
                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'approved')",
                    s.authorAlias, s.topic, s.title, s.body, s.childrenCount, s.likes);
    for (const MarketItem &m : seed.marketItems)
        _db.execute("INSERT INTO market_items (city_id, title, description, category, condition, mode, price, "
                    "contact) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                    m.cityId, m.title, m.description, m.category, m.condition, m.mode, m.price, m.contact);
}

SignInResult SqliteStore::signIn(const std::string &phone, const std::string &tokenHash,
                                 const std::string &newUserCode)
{
    std::lock_guard lock(_mutex);
    Transaction transaction(_db);
    _db.execute("INSERT INTO users (phone, verify_code) VALUES (?1, ?2) ON CONFLICT (phone) DO NOTHING", phone,
                newUserCode);
    const bool isNew = _db.changes() > 0;
    auto select = _db.prepare("SELECT id, phone, name, gender, verify_code FROM users WHERE phone = ?1");
    select.bindAll(phone);
    if (!select.step())
        throw SqliteError("user vanished during sign-in");
    User user = readUser(select);
    _db.execute("INSERT INTO sessions (token_hash, user_id) VALUES (?1, ?2)", tokenHash, user.id);
    transaction.commit();
    return SignInResult{std::move(user), isNew};
}

std::optional<User> SqliteStore::userByTokenHash(const std::string &tokenHash)
{
    std::lock_guard lock(_mutex);
    auto select = _db.prepare("SELECT u.id, u.phone, u.name, u.gender, u.verify_code FROM sessions s "
                              "JOIN users u ON u.id = s.user_id WHERE s.token_hash = ?1");
    select.bindAll(tokenHash);
    if (!select.step())
        return std::nullopt;
    return readUser(select);
}

std::optional<User> SqliteStore::userById(Id userId)
{
    auto select = _db.prepare("SELECT id, phone, name, gender, verify_code FROM users WHERE id = ?1");
    select.bindAll(userId);
    if (!select.step())
        return std::nullopt;
    return readUser(select);
}

User SqliteStore::updateUser(Id userId, const std::string &name,
                             const std::optional<std::optional<std::string>> &gender)
{
    std::lock_guard lock(_mutex);
    Transaction transaction(_db);
    _db.execute("UPDATE users SET name = ?1 WHERE id = ?2", name, userId);
    if (gender)
        _db.execute("UPDATE users SET gender = ?1 WHERE id = ?2", *gender, userId);
    auto user = userById(userId);
    if (!user)
        throw SqliteError("unknown user");
    transaction.commit();
    return *user;
}

std::optional<FamilyProfile> SqliteStore::family(Id userId)
{
    std::lock_guard lock(_mutex);
    auto select = _db.prepare(
        "SELECT city_id, marital_status, stage, children_count, monthly_income, housing_status, "
        "monthly_housing_cost, father_employment, mother_employment, has_insurance FROM families WHERE user_id = ?1");
    select.bindAll(userId);
    if (!select.step())
        return std::nullopt;
    return FamilyProfile{select.optionalInteger(0), select.text(1), select.text(2), select.integer(3),
                         select.integer(4), select.text(5), select.integer(6), select.text(7),
                         select.text(8), select.integer(9) != 0};
}

void SqliteStore::saveFamily(Id userId, const FamilyProfile &p)
{
    std::lock_guard lock(_mutex);
    _db.execute("INSERT INTO families (user_id, city_id, marital_status, stage, children_count, monthly_income, "
                "housing_status, monthly_housing_cost, father_employment, mother_employment, has_insurance) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11) ON CONFLICT (user_id) DO UPDATE SET "
                "city_id = excluded.city_id, marital_status = excluded.marital_status, stage = excluded.stage, "
                "children_count = excluded.children_count, monthly_income = excluded.monthly_income, "
                "housing_status = excluded.housing_status, monthly_housing_cost = excluded.monthly_housing_cost, "
                "father_employment = excluded.father_employment, mother_employment = excluded.mother_employment, "
                "has_insurance = excluded.has_insurance, updated_at = CURRENT_TIMESTAMP",
                userId, p.cityId, p.maritalStatus, p.stage, p.childrenCount, p.monthlyIncome, p.housingStatus,
                p.monthlyHousingCost, p.fatherEmployment, p.motherEmployment, p.hasInsurance);
}

std::vector<City> SqliteStore::cities()
{
    std::lock_guard lock(_mutex);
    return collect<City>(
        _db.prepare("SELECT id, name, province, lat, lng, cost_index, typical_rent FROM cities ORDER BY position"),
        readCity);
}

std::optional<City> SqliteStore::city(Id cityId)
{
    std::lock_guard lock(_mutex);
    auto select =
        _db.prepare("SELECT id, name, province, lat, lng, cost_index, typical_rent FROM cities WHERE id = ?1");
    select.bindAll(cityId);
    if (!select.step())
        return std::nullopt;
    return readCity(select);
}

std::vector<BarrierOption> SqliteStore::barriers()
{
    std::lock_guard lock(_mutex);
    return collect<BarrierOption>(
        _db.prepare("SELECT key, title, keywords, service_categories, story_topic, learn_section, step_title, "
                    "step_detail, step_target FROM barriers ORDER BY position"),
        [](const Statement &row) {
            return BarrierOption{row.text(0), row.text(1), decodeList(row.text(2)), decodeList(row.text(3)),
                                 row.text(4), row.text(5), row.text(6), row.text(7), row.text(8)};
        });
}

std::vector<ServiceCenter> SqliteStore::centers(const CenterQuery &query)
{
    std::lock_guard lock(_mutex);
    // Optional filters are written as "?n IS NULL OR column = ?n" so the statement text is fixed.
    auto select = _db.prepare(
        "SELECT id, city_id, category, name, address, phone, lat, lng, description, price_level, rating, verified "
        "FROM centers WHERE (?1 IS NULL OR city_id = ?1) AND (?2 IS NULL OR price_level <= ?2) "
        "AND (?3 IS NULL OR category IN (SELECT value FROM json_each(?3))) ORDER BY id");
    select.bindAll(query.cityId, query.maxPriceLevel,
                   query.categories.empty() ? std::optional<std::string>() : encodeList(query.categories));
    return collect<ServiceCenter>(std::move(select), [](const Statement &row) {
        return ServiceCenter{row.integer(0), row.integer(1), row.text(2), row.text(3), row.text(4),
                             row.text(5), row.real(6), row.real(7), row.text(8),
                             static_cast<int>(row.integer(9)), row.real(10), row.integer(11) != 0,
                             std::nullopt};
    });
}

std::vector<Benefit> SqliteStore::benefits()
{
    std::lock_guard lock(_mutex);
    return collect<Benefit>(
        _db.prepare("SELECT id, key, title, kind, organization, description, how_to_apply, link, monthly_value, "
                    "one_time_value, barriers, rule FROM benefits ORDER BY id"),
        [](const Statement &row) {
            return Benefit{row.integer(0), row.text(1), row.text(2), row.text(3), row.text(4), row.text(5),
                           row.text(6), row.text(7), row.integer(8), row.integer(9), decodeList(row.text(10)),
                           decodeRule(row.text(11))};
        });
}

std::vector<Article> SqliteStore::articles(const std::optional<std::string> &section)
{
    std::lock_guard lock(_mutex);
    auto select = _db.prepare("SELECT id, section, stage, title, summary, body, read_minutes FROM articles "
                              "WHERE (?1 IS NULL OR section = ?1) ORDER BY id");
    select.bindAll(section);
    return collect<Article>(std::move(select), [](const Statement &row) {
        return Article{row.integer(0), row.text(1), row.optionalText(2), row.text(3), row.text(4), row.text(5),
                       static_cast<int>(row.integer(6))};
    });
}

std::vector<JourneyStage> SqliteStore::journeyStages()
{
    std::lock_guard lock(_mutex);
    return collect<JourneyStage>(
        _db.prepare("SELECT key, position, title, description, checklist, service_categories, benefit_keys "
                    "FROM journey_stages ORDER BY position"),
        [](const Statement &row) {
            return JourneyStage{row.text(0), static_cast<int>(row.integer(1)), row.text(2), row.text(3),
                                decodeList(row.text(4)), decodeList(row.text(5)), decodeList(row.text(6))};
        });
}

std::vector<ClubOffer> SqliteStore::clubOffers(const std::optional<Id> &cityId)
{
    std::lock_guard lock(_mutex);
    // Offers without a city hold everywhere; a city adds its own partners.
    auto select = _db.prepare("SELECT id, partner, category, title, description, discount_percent, min_children, "
                              "city_id FROM club_offers WHERE city_id IS NULL OR city_id = ?1 "
                              "ORDER BY min_children, id");
    select.bindAll(cityId);
    return collect<ClubOffer>(std::move(select), [](const Statement &row) {
        return ClubOffer{row.integer(0), row.text(1), row.text(2), row.text(3), row.text(4),
                         static_cast<int>(row.integer(5)), static_cast<int>(row.integer(6)), row.optionalInteger(7)};
    });
}

std::vector<Story> SqliteStore::approvedStories(const std::optional<std::string> &topic)
{
    std::lock_guard lock(_mutex);
    auto select = _db.prepare(std::string("SELECT ") + kStoryColumns +
                              " FROM stories s WHERE s.status = 'approved' AND (?1 IS NULL OR s.topic = ?1) "
                              "ORDER BY s.id");
    select.bindAll(topic);
    return collect<Story>(std::move(select), readStory);
}

Id SqliteStore::submitStory(Id userId, const StoryDraft &draft)
{
    std::lock_guard lock(_mutex);
    _db.execute("INSERT INTO stories (user_id, author_alias, topic, title, body, children_count, status) "
                "VALUES (?1, ?2, ?3, ?4, ?5, COALESCE((SELECT children_count FROM families WHERE user_id = ?1), 0), "
                "'pending')",
                userId, draft.authorAlias, draft.topic, draft.title, draft.body);
    return _db.lastInsertId();
}

std::optional<std::int64_t> SqliteStore::likeStory(Id storyId, Id userId)
{
    std::lock_guard lock(_mutex);
    Transaction transaction(_db);
    auto select =
        _db.prepare(std::string("SELECT ") + kStoryColumns + " FROM stories s WHERE s.id = ?1 AND s.status = 'approved'");
    select.bindAll(storyId);
    if (!select.step())
        return std::nullopt;
    _db.execute("INSERT INTO story_likes (story_id, user_id) VALUES (?1, ?2) ON CONFLICT DO NOTHING", storyId,
                userId);
    auto count = _db.prepare(std::string("SELECT ") + kStoryColumns + " FROM stories s WHERE s.id = ?1");
    count.bindAll(storyId);
    count.step();
    const std::int64_t likes = readStory(count).likes;
    transaction.commit();
    return likes;
}

std::vector<MarketItem> SqliteStore::marketItems(const MarketQuery &query)
{
    std::lock_guard lock(_mutex);
    auto select = _db.prepare("SELECT id, city_id, title, description, category, condition, mode, price, contact "
                              "FROM market_items WHERE (?1 IS NULL OR city_id = ?1) AND (?2 IS NULL OR category = ?2) "
                              "AND (?3 IS NULL OR mode = ?3) ORDER BY id DESC");
    select.bindAll(query.cityId, query.category, query.mode);
    return collect<MarketItem>(std::move(select), readMarketItem);
}

MarketItem SqliteStore::addMarketItem(Id userId, const MarketItem &m)
{
    std::lock_guard lock(_mutex);
    _db.execute("INSERT INTO market_items (user_id, city_id, title, description, category, condition, mode, price, "
                "contact) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
                userId, m.cityId, m.title, m.description, m.category, m.condition, m.mode, m.price, m.contact);
    MarketItem stored = m;
    stored.id = _db.lastInsertId();
    return stored;
}

Id SqliteStore::savePlanRequest(Id userId, const PlanRecord &record)
{
    std::lock_guard lock(_mutex);
    _db.execute("INSERT INTO plan_requests (user_id, message, barriers, plan) VALUES (?1, ?2, ?3, ?4)", userId,
                record.message, encodeList(record.barrierKeys), record.planJson);
    return _db.lastInsertId();
}

FeedbackOutcome SqliteStore::recordFeedback(Id requestId, Id userId, const std::string &status)
{
    std::lock_guard lock(_mutex);
    Transaction transaction(_db);
    auto owner = _db.prepare("SELECT 1 FROM plan_requests WHERE id = ?1 AND user_id = ?2");
    owner.bindAll(requestId, userId);
    if (!owner.step())
        return FeedbackOutcome::NoSuchRequest;
    _db.execute("INSERT INTO plan_feedback (request_id, status) VALUES (?1, ?2) ON CONFLICT DO NOTHING", requestId,
                status);
    transaction.commit();
    return FeedbackOutcome::Recorded;
}

std::vector<std::string> SqliteStore::feedback(Id requestId, Id userId)
{
    std::lock_guard lock(_mutex);
    auto select = _db.prepare("SELECT f.status FROM plan_feedback f JOIN plan_requests r ON r.id = f.request_id "
                              "WHERE f.request_id = ?1 AND r.user_id = ?2 ORDER BY f.rowid");
    select.bindAll(requestId, userId);
    return collect<std::string>(std::move(select), [](const Statement &row) { return row.text(0); });
}

std::vector<Story> SqliteStore::pendingStories()
{
    std::lock_guard lock(_mutex);
    return collect<Story>(_db.prepare(std::string("SELECT ") + kStoryColumns +
                                      " FROM stories s WHERE s.status = 'pending' ORDER BY s.id"),
                          readStory);
}

bool SqliteStore::reviewStory(Id storyId, StoryDecision decision)
{
    std::lock_guard lock(_mutex);
    _db.execute("UPDATE stories SET status = ?2 WHERE id = ?1", storyId,
                decision == StoryDecision::Approve ? "approved" : "rejected");
    return _db.changes() > 0;
}

} // namespace nestara::server
