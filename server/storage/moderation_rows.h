#pragma once

// The statements of moderation: states and reasons of stories and listings, reports, the audit
// log, reviewers and their sessions. Both databases run them as they are.

#include "server/storage/store_rows.h"

#include <string>

namespace nestara::server::rows {

// Stories gain the hidden state and a reason; listings a state and a reason. The old column's
// check cannot be widened in place in SQLite, so the state moves to a new column.
inline constexpr const char *kModerationStates = R"sql(
DROP INDEX stories_by_status;
ALTER TABLE stories ADD COLUMN state TEXT NOT NULL DEFAULT 'pending'
    CHECK (state IN ('pending', 'approved', 'rejected', 'hidden'));
UPDATE stories SET state = status;
ALTER TABLE stories DROP COLUMN status;
ALTER TABLE stories ADD COLUMN reason TEXT;
CREATE INDEX stories_by_state ON stories(state, topic, id);
CREATE INDEX stories_by_user ON stories(user_id, id);
ALTER TABLE market_items ADD COLUMN state TEXT NOT NULL DEFAULT 'published'
    CHECK (state IN ('published', 'hidden', 'removed'));
ALTER TABLE market_items ADD COLUMN reason TEXT;
CREATE INDEX market_by_user ON market_items(user_id, id);
)sql";

// One report per family and item (the key); the reported text as it was; open while no reviewer
// has decided on it.
inline constexpr const char *kModerationShared = R"sql(
CREATE TABLE reports (
    item_kind TEXT NOT NULL CHECK (item_kind IN ('story', 'listing')), item_id BIGINT NOT NULL,
    user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    category TEXT NOT NULL, comment TEXT NOT NULL, kept_title TEXT NOT NULL, kept_text TEXT NOT NULL,
    at BIGINT NOT NULL, resolution TEXT CHECK (resolution IN ('hidden', 'dismissed')),
    PRIMARY KEY (item_kind, item_id, user_id));
CREATE INDEX reports_by_resolution ON reports(resolution, at);
CREATE TABLE reviewers (name TEXT PRIMARY KEY, password_hash TEXT NOT NULL, created_at BIGINT NOT NULL);
CREATE TABLE reviewer_sessions (
    token_hash TEXT PRIMARY KEY, reviewer TEXT NOT NULL REFERENCES reviewers(name) ON DELETE CASCADE,
    started_at BIGINT NOT NULL, last_used_at BIGINT NOT NULL);
CREATE INDEX reviewer_sessions_by_reviewer ON reviewer_sessions(reviewer);
)sql";

// Values: user, the most rows.
inline const std::string kOwnStories = std::string("SELECT ") + kStoryColumns +
                                       ", s.state, s.reason FROM stories s WHERE s.user_id = ?1 "
                                       "ORDER BY s.id DESC LIMIT ?2";
// A listing as its author and the console read it: as listed, with its state and reason.
inline constexpr const char *kListingRecord =
    "SELECT id, city_id, title, description, category, condition, mode, price, contact, state, reason "
    "FROM market_items WHERE state <> 'removed' ";
inline const std::string kOwnListings = std::string(kListingRecord) + "AND user_id = ?1 ORDER BY id DESC LIMIT ?2";
inline constexpr const char *kRemoveListing =
    "UPDATE market_items SET state = 'removed' WHERE id = ?1 AND user_id = ?2 AND state <> 'removed'";
// What a family can see of an item, and so report: its title and text.
inline constexpr const char *kVisibleStoryText = "SELECT title, body FROM stories WHERE id = ?1 AND state = 'approved'";
inline constexpr const char *kVisibleListingText =
    "SELECT title, description FROM market_items WHERE id = ?1 AND state = 'published'";
inline constexpr const char *kInsertReport =
    "INSERT INTO reports (item_kind, item_id, user_id, category, comment, kept_title, kept_text, at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) ON CONFLICT DO NOTHING";
inline constexpr const char *kOpenReportCount =
    "SELECT COUNT(*) FROM reports WHERE item_kind = ?1 AND item_id = ?2 AND resolution IS NULL";
inline constexpr const char *kResolveReports =
    "UPDATE reports SET resolution = ?1 WHERE item_kind = ?2 AND item_id = ?3 AND resolution IS NULL";
inline constexpr const char *kStoryState = "SELECT state FROM stories WHERE id = ?1";
inline constexpr const char *kListingState = "SELECT state FROM market_items WHERE id = ?1 AND state <> 'removed'";
// Values: new state, reason, id, the state it must still be in.
inline constexpr const char *kMoveStory = "UPDATE stories SET state = ?1, reason = ?2 WHERE id = ?3 AND state = ?4";
inline constexpr const char *kMoveListing =
    "UPDATE market_items SET state = ?1, reason = ?2 WHERE id = ?3 AND state = ?4";
inline constexpr const char *kInsertLogEntry =
    "INSERT INTO moderation_log (at, actor_kind, actor, item_kind, item_id, action, reason) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";
// Values: state, the most rows. Oldest first, as a queue is read.
inline const std::string kStoriesInState =
    std::string("SELECT ") + kStoryColumns + " FROM stories s WHERE s.state = ?1 ORDER BY s.id LIMIT ?2";
// Open reports with their item's state now (none for a listing its author removed).
inline constexpr const char *kOpenReports =
    "SELECT r.item_kind, r.item_id, r.category, r.comment, r.kept_title, r.kept_text, r.at, "
    "CASE r.item_kind WHEN 'story' THEN (SELECT s.state FROM stories s WHERE s.id = r.item_id) "
    "ELSE (SELECT m.state FROM market_items m WHERE m.id = r.item_id) END "
    "FROM reports r WHERE r.resolution IS NULL ORDER BY r.at, r.item_kind, r.item_id LIMIT ?1";
// Values: city or NULL, a LIKE pattern or NULL, the most rows.
inline const std::string kFindListings =
    std::string(kListingRecord) +
    "AND (CAST(?1 AS BIGINT) IS NULL OR city_id = ?1) "
    "AND (CAST(?2 AS TEXT) IS NULL OR title LIKE ?2 ESCAPE '\\' OR description LIKE ?2 ESCAPE '\\') "
    "ORDER BY id DESC LIMIT ?3";
inline constexpr const char *kModerationLog =
    "SELECT l.at, l.actor_kind, l.actor, l.item_kind, l.item_id, "
    "COALESCE(CASE l.item_kind WHEN 'story' THEN (SELECT s.title FROM stories s WHERE s.id = l.item_id) "
    "ELSE (SELECT m.title FROM market_items m WHERE m.id = l.item_id) END, ''), l.action, l.reason "
    "FROM moderation_log l ORDER BY l.id DESC LIMIT ?1";

inline constexpr const char *kInsertReviewer =
    "INSERT INTO reviewers (name, password_hash, created_at) VALUES (?1, ?2, ?3) ON CONFLICT (name) DO NOTHING";
inline constexpr const char *kDeleteReviewer = "DELETE FROM reviewers WHERE name = ?1";
inline constexpr const char *kReviewerHash = "SELECT password_hash FROM reviewers WHERE name = ?1";
inline constexpr const char *kForgetReviewerSessions =
    "DELETE FROM reviewer_sessions WHERE last_used_at <= ?1 OR started_at <= ?2";
inline constexpr const char *kInsertReviewerSession =
    "INSERT INTO reviewer_sessions (token_hash, reviewer, started_at, last_used_at) VALUES (?1, ?2, ?3, ?3)";
// Values: token hash, the oldest last use still valid, the oldest start still valid.
inline constexpr const char *kReviewerSession =
    "SELECT reviewer, last_used_at FROM reviewer_sessions WHERE token_hash = ?1 AND last_used_at > ?2 "
    "AND started_at > ?3";
inline constexpr const char *kTouchReviewerSession = "UPDATE reviewer_sessions SET last_used_at = ?1 WHERE token_hash = ?2";
inline constexpr const char *kDeleteReviewerSession = "DELETE FROM reviewer_sessions WHERE token_hash = ?1";

template <typename Row>
OwnListing readOwnListing(const Row &row)
{
    return OwnListing{readMarketItem(row), row.text(9), row.optionalText(10)};
}

} // namespace nestara::server::rows
