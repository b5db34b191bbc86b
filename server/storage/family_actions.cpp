/*
 * Counts a family's recent actions and stores one more only while no limit is reached.
 * Constructing the object takes a lock named after the family and then deletes expired rows;
 * record counts what is left, once per limit, before it inserts. Count and insert must share the
 * transaction holding that lock, or two requests could both take the last place.
 */
#include "server/storage/family_actions.h"

#include "server/storage/store.h"

#include <algorithm>
#include <optional>
#include <string>

namespace nestara::server {

namespace {

constexpr const char *kForgetActions = "DELETE FROM family_actions WHERE user_id = ?1 AND at <= ?2";
// MIN over no rows is NULL, so COALESCE gives 0 and both columns read as integers. With now 1000
// and a window of 60, an action at 940 no longer counts and one at 941 does.
constexpr const char *kActionsSince =
    "SELECT COUNT(*), COALESCE(MIN(at), 0) FROM family_actions "
    "WHERE user_id = ?1 AND kind = ?2 AND subject = ?3 AND at > ?4";
constexpr const char *kInsertAction = "INSERT INTO family_actions (user_id, kind, subject, at) VALUES (?1, ?2, ?3, ?4)";

} // namespace

FamilyActions::FamilyActions(const SqlConnection &db, const SqlDialect &dialect, Id userId, std::int64_t now,
                             std::chrono::seconds kept)
    : _db(db), _userId(userId), _now(now)
{
    dialect.lockUntilCommit(db, "family " + std::to_string(userId));
    db.execute(kForgetActions, userId, now - kept.count());
}

void FamilyActions::record(const char *kind, Id subject, std::initializer_list<ActionLimit> limits) const
{
    std::optional<std::chrono::seconds> wait;
    std::optional<Quota> reached;
    for (const ActionLimit &limit : limits) {
        const auto row = _db.query(kActionsSince, _userId, kind, subject, _now - limit.window.count()).first();
        const auto thisWait = waitForAttempt(AttemptCount{row->integer(0), row->integer(1)},
                                             static_cast<std::size_t>(limit.limit), limit.window, _now);
        // All limits are checked before throwing: with waits of 40 and 3000 seconds the caller
        // gets 3000 and the quota belonging to it.
        if (thisWait && (!wait || *thisWait > *wait)) {
            wait = thisWait;
            reached = limit.quota;
        }
    }
    if (reached)
        throw QuotaExceeded(*reached, *wait);
    _db.execute(kInsertAction, _userId, kind, subject, _now);
}

void FamilyActions::refuseBeyond(Quota quota, std::int64_t count, std::int64_t limit, std::chrono::seconds retryAfter)
{
    if (count >= limit)
        throw QuotaExceeded(quota, retryAfter);
}

} // namespace nestara::server
