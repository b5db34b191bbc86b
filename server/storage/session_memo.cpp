#include "server/storage/session_memo.h"

namespace nestara::server {

void SessionMemo::remember(const std::string &tokenHash, const User &user, std::int64_t lastUsed,
                           std::uint64_t generation, std::int64_t endsAt)
{
    _entries.keep(tokenHash, generation, Entry{user, lastUsed, endsAt});
}

std::optional<User> SessionMemo::find(const std::string &tokenHash, std::uint64_t generation, std::int64_t now) const
{
    const std::optional<Entry> entry = _entries.find(tokenHash, generation);
    if (!entry)
        return std::nullopt;
    // The database's own tests: not idle past the limit, and no use to record yet.
    if (entry->lastUsed <= now - _rules.idleLimit || now - entry->lastUsed >= _rules.touchInterval ||
        now >= entry->endsAt)
        return std::nullopt;
    return entry->user;
}

} // namespace nestara::server
