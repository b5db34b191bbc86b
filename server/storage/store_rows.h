#pragma once

// What both stores share: how records map to table rows and back, and the seed data's inserts.
// Row readers are templates over the connection's row type (integer, real, text, optionalText,
// optionalInteger by column); statements use ?1, ?2, ... placeholders, which both stores accept.

#include "server/domain/models.h"
#include "server/seed/seed_catalogue.h"
#include "server/storage/store.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace nestara::server::rows {

// A session's last use is written at most this often, so a busy session does not make every read a write.
inline std::int64_t sessionTouchInterval(std::chrono::seconds idleLimit)
{
    return std::clamp<std::int64_t>(idleLimit.count() / 4, 1, 3600);
}

// The schema both databases write alike, after their own steps: indexes for what the lists filter
// and sort on, and the sign-in attempts (BIGINT is an integer to SQLite too).
inline constexpr const char *kListIndexes = R"sql(
CREATE INDEX sessions_by_user ON sessions(user_id);
CREATE INDEX market_by_city ON market_items(city_id, id);
CREATE INDEX stories_by_status ON stories(status, topic, id);
CREATE INDEX articles_by_section ON articles(section, id);
)sql";
inline constexpr const char *kSignInAttempts = R"sql(
CREATE TABLE sign_in_attempts (phone TEXT NOT NULL, address TEXT NOT NULL, at BIGINT NOT NULL);
CREATE INDEX sign_in_attempts_by_address ON sign_in_attempts(address, at);
CREATE INDEX sign_in_attempts_by_time ON sign_in_attempts(at);
)sql";

// What each family did of what its quotas count, by time, for as long as the longest window.
inline constexpr const char *kFamilyActions = R"sql(
CREATE TABLE family_actions (user_id BIGINT NOT NULL, kind TEXT NOT NULL, subject BIGINT NOT NULL, at BIGINT NOT NULL);
CREATE INDEX family_actions_by_user ON family_actions(user_id, kind, subject, at);
)sql";
// Sessions also end a fixed time after sign-in; those from before count from their last use.
inline constexpr const char *kSessionStart = R"sql(
ALTER TABLE sessions ADD COLUMN started_at BIGINT NOT NULL DEFAULT 0;
UPDATE sessions SET started_at = last_used_at;
)sql";

// One row that /healthz writes, to learn that the database takes writes.
inline constexpr const char *kHealthProbe = "CREATE TABLE health_probe (id BIGINT PRIMARY KEY, at BIGINT NOT NULL);";
inline constexpr const char *kProbeWrite =
    "INSERT INTO health_probe (id, at) VALUES (1, ?1) ON CONFLICT (id) DO UPDATE SET at = excluded.at";
inline constexpr const char *kPendingStoriesOfUser =
    "SELECT COUNT(*) FROM stories WHERE user_id = ?1 AND state = 'pending'";

// Sign-in attempts of the current window. Old ones are forgotten as new ones come.
inline constexpr const char *kForgetSignIns = "DELETE FROM sign_in_attempts WHERE at <= ?1";
inline constexpr const char *kSignInsOfPhoneAndAddress =
    "SELECT COUNT(*), COALESCE(MIN(at), 0) FROM sign_in_attempts WHERE address = ?1 AND phone = ?2 AND at > ?3";
inline constexpr const char *kSignInsOfAddress =
    "SELECT COUNT(*), COALESCE(MIN(at), 0) FROM sign_in_attempts WHERE address = ?1 AND at > ?2";
inline constexpr const char *kInsertSignIn = "INSERT INTO sign_in_attempts (phone, address, at) VALUES (?1, ?2, ?3)";

// One-time sign-in codes: the live code of each number (a keyed hash, never the code), the sends
// and the wrong tries of their windows, and the secret the hashes are keyed with.
inline constexpr const char *kSignInCodes = R"sql(
CREATE TABLE sign_in_codes (
    phone TEXT PRIMARY KEY, code_hash TEXT NOT NULL, issued_at BIGINT NOT NULL, wrong_tries BIGINT NOT NULL);
CREATE INDEX sign_in_codes_by_time ON sign_in_codes(issued_at);
CREATE TABLE sign_in_code_sends (phone TEXT NOT NULL, address TEXT NOT NULL, at BIGINT NOT NULL);
CREATE INDEX sign_in_code_sends_by_phone ON sign_in_code_sends(phone, at);
CREATE INDEX sign_in_code_sends_by_address ON sign_in_code_sends(address, at);
CREATE INDEX sign_in_code_sends_by_time ON sign_in_code_sends(at);
CREATE TABLE sign_in_code_failures (phone TEXT NOT NULL, at BIGINT NOT NULL);
CREATE INDEX sign_in_code_failures_by_phone ON sign_in_code_failures(phone, at);
CREATE INDEX sign_in_code_failures_by_time ON sign_in_code_failures(at);
CREATE TABLE server_secrets (name TEXT PRIMARY KEY, value TEXT NOT NULL);
)sql";
inline constexpr const char *kKeepSecret =
    "INSERT INTO server_secrets (name, value) VALUES (?1, ?2) ON CONFLICT (name) DO NOTHING";
inline constexpr const char *kSecret = "SELECT value FROM server_secrets WHERE name = ?1";
inline constexpr const char *kForgetCodeSends = "DELETE FROM sign_in_code_sends WHERE at <= ?1";
inline constexpr const char *kCodeSendsOfPhone =
    "SELECT COUNT(*), COALESCE(MIN(at), 0), COALESCE(MAX(at), 0) FROM sign_in_code_sends WHERE phone = ?1 AND at > ?2";
inline constexpr const char *kCodeSendsOfAddress =
    "SELECT COUNT(*), COALESCE(MIN(at), 0) FROM sign_in_code_sends WHERE address = ?1 AND at > ?2";
inline constexpr const char *kInsertCodeSend = "INSERT INTO sign_in_code_sends (phone, address, at) VALUES (?1, ?2, ?3)";
inline constexpr const char *kReplaceCode =
    "INSERT INTO sign_in_codes (phone, code_hash, issued_at, wrong_tries) VALUES (?1, ?2, ?3, 0) "
    "ON CONFLICT (phone) DO UPDATE SET code_hash = excluded.code_hash, issued_at = excluded.issued_at, wrong_tries = 0";
inline constexpr const char *kForgetExpiredCodes = "DELETE FROM sign_in_codes WHERE issued_at <= ?1";
inline constexpr const char *kCodeOfPhone = "SELECT code_hash, wrong_tries FROM sign_in_codes WHERE phone = ?1";
inline constexpr const char *kDeleteCode = "DELETE FROM sign_in_codes WHERE phone = ?1";
inline constexpr const char *kCountWrongTry = "UPDATE sign_in_codes SET wrong_tries = wrong_tries + 1 WHERE phone = ?1";
inline constexpr const char *kForgetCodeFailures = "DELETE FROM sign_in_code_failures WHERE at <= ?1";
inline constexpr const char *kCodeFailuresOfPhone =
    "SELECT COUNT(*), COALESCE(MIN(at), 0) FROM sign_in_code_failures WHERE phone = ?1 AND at > ?2";
inline constexpr const char *kInsertCodeFailure = "INSERT INTO sign_in_code_failures (phone, at) VALUES (?1, ?2)";

// Lists and rules are kept as JSON text in their row; they are only ever read whole.
std::string encodeList(const std::vector<std::string> &values);
std::vector<std::string> decodeList(const std::string &text);
std::string encodeRule(const EligibilityRule &rule);
EligibilityRule decodeRule(const std::string &text);

// The columns of a story as it is listed, its likes counted.
inline constexpr const char *kStoryColumns =
    "s.id, s.author_alias, s.topic, s.title, s.body, s.children_count, "
    "s.base_likes + (SELECT COUNT(*) FROM story_likes l WHERE l.story_id = s.id)";
inline constexpr const char *kFamilySelect =
    "SELECT city_id, marital_status, stage, children_count, monthly_income, housing_status, monthly_housing_cost, "
    "father_employment, mother_employment, has_insurance FROM families WHERE user_id = ?1";
// Values: user id, then the profile in the order of FamilyProfile.
inline constexpr const char *kFamilyUpsert =
    "INSERT INTO families (user_id, city_id, marital_status, stage, children_count, monthly_income, "
    "housing_status, monthly_housing_cost, father_employment, mother_employment, has_insurance) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11) ON CONFLICT (user_id) DO UPDATE SET "
    "city_id = excluded.city_id, marital_status = excluded.marital_status, stage = excluded.stage, "
    "children_count = excluded.children_count, monthly_income = excluded.monthly_income, "
    "housing_status = excluded.housing_status, monthly_housing_cost = excluded.monthly_housing_cost, "
    "father_employment = excluded.father_employment, mother_employment = excluded.mother_employment, "
    "has_insurance = excluded.has_insurance, updated_at = CURRENT_TIMESTAMP";

template <typename Row>
City readCity(const Row &row)
{
    return City{row.integer(0), row.text(1), row.text(2), row.real(3), row.real(4), row.real(5), row.integer(6)};
}

template <typename Row>
User readUser(const Row &row)
{
    return User{row.integer(0), row.text(1), row.optionalText(2), row.optionalText(3), row.text(4)};
}

template <typename Row>
FamilyProfile readFamily(const Row &row)
{
    return FamilyProfile{row.optionalInteger(0), row.text(1), row.text(2), row.integer(3), row.integer(4),
                         row.text(5),            row.integer(6), row.text(7), row.text(8), row.integer(9) != 0};
}

template <typename Row>
Story readStory(const Row &row)
{
    return Story{row.integer(0), row.text(1), row.text(2), row.text(3), row.text(4),
                 static_cast<int>(row.integer(5)), row.integer(6)};
}

template <typename Row>
MarketItem readMarketItem(const Row &row)
{
    return MarketItem{row.integer(0), row.integer(1), row.text(2), row.text(3), row.text(4),
                      row.text(5),    row.text(6),    row.integer(7), row.text(8)};
}

template <typename Row>
ServiceCenter readCenter(const Row &row)
{
    return ServiceCenter{row.integer(0), row.integer(1), row.text(2), row.text(3), row.text(4),
                         row.text(5), row.real(6), row.real(7), row.text(8),
                         static_cast<int>(row.integer(9)), row.real(10), row.integer(11) != 0,
                         std::nullopt};
}

template <typename Row>
BarrierOption readBarrier(const Row &row)
{
    return BarrierOption{row.text(0), row.text(1), decodeList(row.text(2)), decodeList(row.text(3)),
                         row.text(4), row.text(5), row.text(6), row.text(7), row.text(8)};
}

template <typename Row>
Benefit readBenefit(const Row &row)
{
    return Benefit{row.integer(0), row.text(1), row.text(2), row.text(3), row.text(4), row.text(5),
                   row.text(6), row.text(7), row.integer(8), row.integer(9), decodeList(row.text(10)),
                   decodeRule(row.text(11))};
}

template <typename Row>
Article readArticle(const Row &row)
{
    return Article{row.integer(0), row.text(1), row.optionalText(2), row.text(3), row.text(4), row.text(5),
                   static_cast<int>(row.integer(6))};
}

template <typename Row>
JourneyStage readJourneyStage(const Row &row)
{
    return JourneyStage{row.text(0), static_cast<int>(row.integer(1)), row.text(2), row.text(3),
                        decodeList(row.text(4)), decodeList(row.text(5)), decodeList(row.text(6))};
}

template <typename Row>
ClubOffer readClubOffer(const Row &row)
{
    return ClubOffer{row.integer(0), row.text(1), row.text(2), row.text(3), row.text(4),
                     static_cast<int>(row.integer(5)), static_cast<int>(row.integer(6)), row.optionalInteger(7)};
}

inline constexpr const char *kBarriersSelect = "SELECT key, title, keywords, service_categories, story_topic, "
                                               "learn_section, step_title, step_detail, step_target FROM barriers "
                                               "ORDER BY position";
inline constexpr const char *kBenefitsSelect = "SELECT id, key, title, kind, organization, description, "
                                               "how_to_apply, link, monthly_value, one_time_value, barriers, rule "
                                               "FROM benefits ORDER BY id";
inline constexpr const char *kJourneySelect = "SELECT key, position, title, description, checklist, "
                                              "service_categories, benefit_keys FROM journey_stages ORDER BY position";
// Offers without a city hold everywhere; a city adds its own partners.
inline constexpr const char *kClubOffersSelect =
    "SELECT id, partner, category, title, description, discount_percent, min_children, city_id FROM club_offers "
    "WHERE city_id IS NULL OR city_id = ?1 ORDER BY min_children, id";

// Statements both stores run as they are. An INSERT that creates an id is completed by each store
// (SQLite reads the last row id, PostgreSQL adds RETURNING id).
inline constexpr const char *kUserByPhone = "SELECT id, phone, name, gender, verify_code FROM users WHERE phone = ?1";
inline constexpr const char *kUserById = "SELECT id, phone, name, gender, verify_code FROM users WHERE id = ?1";
inline constexpr const char *kInsertUser =
    "INSERT INTO users (phone, verify_code) VALUES (?1, ?2) ON CONFLICT (phone) DO NOTHING";
// Values: user, the oldest last use still valid, the oldest start still valid.
inline constexpr const char *kDeleteIdleSessions =
    "DELETE FROM sessions WHERE user_id = ?1 AND (last_used_at < ?2 OR started_at <= ?3)";
inline constexpr const char *kInsertSession =
    "INSERT INTO sessions (token_hash, user_id, last_used_at, started_at) VALUES (?1, ?2, ?3, ?3)";
// Values: token hash, the oldest last use still valid, the oldest start still valid. Columns 5 and
// 6 are the session's last use and its start.
inline constexpr const char *kSessionUser = "SELECT u.id, u.phone, u.name, u.gender, u.verify_code, s.last_used_at, "
                                            "s.started_at FROM sessions s JOIN users u ON u.id = s.user_id "
                                            "WHERE s.token_hash = ?1 AND s.last_used_at > ?2 AND s.started_at > ?3";
inline constexpr const char *kTouchSession = "UPDATE sessions SET last_used_at = ?1 WHERE token_hash = ?2";
inline constexpr const char *kRevokeSessions =
    "DELETE FROM sessions WHERE user_id = (SELECT id FROM users WHERE phone = ?1)";
inline constexpr const char *kUpdateUserName = "UPDATE users SET name = ?1 WHERE id = ?2";
inline constexpr const char *kUpdateUserGender = "UPDATE users SET gender = ?1 WHERE id = ?2";
inline constexpr const char *kInsertStory =
    "INSERT INTO stories (user_id, author_alias, topic, title, body, children_count, state) "
    "VALUES (?1, ?2, ?3, ?4, ?5, COALESCE((SELECT children_count FROM families WHERE user_id = ?1), 0), 'pending')";
inline constexpr const char *kApprovedStory =
    "SELECT s.id, s.author_alias, s.topic, s.title, s.body, s.children_count, "
    "s.base_likes + (SELECT COUNT(*) FROM story_likes l WHERE l.story_id = s.id) "
    "FROM stories s WHERE s.id = ?1 AND s.state = 'approved'";
// The primary key keeps one like per family and story, also under concurrent likes.
inline constexpr const char *kInsertLike =
    "INSERT INTO story_likes (story_id, user_id) VALUES (?1, ?2) ON CONFLICT DO NOTHING";
inline constexpr const char *kInsertMarketItem =
    "INSERT INTO market_items (user_id, city_id, title, description, category, condition, mode, price, contact) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";
inline constexpr const char *kInsertPlanRequest =
    "INSERT INTO plan_requests (user_id, message, barriers, plan) VALUES (?1, ?2, ?3, ?4)";
inline constexpr const char *kOwnedPlanRequest = "SELECT 1 FROM plan_requests WHERE id = ?1 AND user_id = ?2";
inline constexpr const char *kInsertFeedback =
    "INSERT INTO plan_feedback (request_id, status) VALUES (?1, ?2) ON CONFLICT DO NOTHING";
inline constexpr const char *kPendingStories =
    "SELECT s.id, s.author_alias, s.topic, s.title, s.body, s.children_count, "
    "s.base_likes + (SELECT COUNT(*) FROM story_likes l WHERE l.story_id = s.id) "
    "FROM stories s WHERE s.state = 'pending' ORDER BY s.id";
inline constexpr const char *kCitiesSelect =
    "SELECT id, name, province, lat, lng, cost_index, typical_rent FROM cities ORDER BY position";
inline constexpr const char *kCitySelect =
    "SELECT id, name, province, lat, lng, cost_index, typical_rent FROM cities WHERE id = ?1";

// Fills a fresh database; `db.execute(sql, values...)` runs one statement.
template <typename Db>
void insertSeed(const Db &db, const seed::Catalogue &seed)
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

} // namespace nestara::server::rows
