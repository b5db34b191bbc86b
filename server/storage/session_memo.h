#pragma once

// Sessions read from the database, kept for the generation of the data they were read in, so a
// request whose session is known can be answered without a query. A session is known only while
// nothing was written since (a revocation from any process moves the generation on) and while
// using it needs no write (its last use is recent enough not to be recorded again).

#include "server/domain/models.h"
#include "server/storage/generation_map.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace nestara::server {

struct SessionRules {
    std::int64_t idleLimit = 0;     // seconds: older sessions are over
    std::int64_t touchInterval = 0; // seconds: a use this long after the last one is recorded
};

class SessionMemo {
public:
    explicit SessionMemo(SessionRules rules) : _rules(rules) {}

    // `endsAt`: when the session ends however it is used (its absolute lifetime).
    void remember(const std::string &tokenHash, const User &user, std::int64_t lastUsed, std::uint64_t generation,
                  std::int64_t endsAt = std::numeric_limits<std::int64_t>::max());
    // The user when the session was read in this generation and is valid at `now` without a write.
    std::optional<User> find(const std::string &tokenHash, std::uint64_t generation, std::int64_t now) const;

private:
    struct Entry {
        User user;
        std::int64_t lastUsed = 0;
        std::int64_t endsAt = 0;
    };
    // Bounded: a process holds at most this many; past it, it starts again.
    static constexpr std::size_t kMaxEntries = 4096;

    const SessionRules _rules;
    GenerationMap<Entry> _entries{kMaxEntries};
};

} // namespace nestara::server
