#pragma once

// Counts a family's actions against its quotas inside the transaction that stores them.

#include "server/storage/family_quotas.h"
#include "server/storage/sql_dialect.h"

#include <initializer_list>

namespace nestara::server {

// A limit on one kind of action within a sliding window.
struct ActionLimit {
    Quota quota;
    std::int64_t limit;
    std::chrono::seconds window;
};

class FamilyActions {
public:
    // Takes the family's lock until the caller's transaction commits, so that two requests of one
    // family (on any instance) are counted one after the other, and forgets its actions older than
    // `kept`, the longest window.
    FamilyActions(const SqlConnection &db, const SqlDialect &dialect, Id userId, std::int64_t now,
                  std::chrono::seconds kept);

    // Records one action of `kind` on `subject` (0 when it has none), or throws QuotaExceeded with
    // the longest wait when any of `limits` is used up.
    void record(const char *kind, Id subject, std::initializer_list<ActionLimit> limits) const;
    // Throws QuotaExceeded when the family already has `count` of at most `limit` things.
    static void refuseBeyond(Quota quota, std::int64_t count, std::int64_t limit, std::chrono::seconds retryAfter);

private:
    const SqlConnection &_db;
    Id _userId;
    std::int64_t _now;
};

} // namespace nestara::server
