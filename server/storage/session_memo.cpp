#include "server/storage/session_memo.h"

namespace nestara::server {

void SessionMemo::remember(const std::string &tokenHash, const User &user, std::int64_t lastUsed,
                           std::uint64_t generation)
{
    const std::lock_guard lock(_mutex);
    if (generation < _generation)
        return; // read before a later write: already stale
    if (generation != _generation || _entries.size() >= kMaxEntries) {
        _entries.clear();
        _generation = generation;
    }
    _entries.insert_or_assign(tokenHash, Entry{user, lastUsed});
}

std::optional<User> SessionMemo::find(const std::string &tokenHash, std::uint64_t generation, std::int64_t now)
{
    const std::lock_guard lock(_mutex);
    if (generation != _generation)
        return std::nullopt;
    const auto it = _entries.find(tokenHash);
    if (it == _entries.end())
        return std::nullopt;
    const std::int64_t lastUsed = it->second.lastUsed;
    // The database's own tests: not idle past the limit, and no use to record yet.
    if (lastUsed <= now - _rules.idleLimit || now - lastUsed >= _rules.touchInterval)
        return std::nullopt;
    return it->second.user;
}

} // namespace nestara::server
