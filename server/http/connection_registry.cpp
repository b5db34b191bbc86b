/*
 * Keeps callbacks by id, each id handed out once, under one mutex.
 */
#include "server/http/connection_registry.h"

namespace nestara::server {

ConnectionRegistry::Id ConnectionRegistry::add(std::function<void()> stopIfIdle)
{
    const std::lock_guard lock(_mutex);
    const Id id = _next++;
    _connections.emplace(id, std::move(stopIfIdle));
    return id;
}

void ConnectionRegistry::remove(Id id)
{
    const std::lock_guard lock(_mutex);
    _connections.erase(id);
}

void ConnectionRegistry::stopIdle()
{
    // Held while the callbacks run, so remove() waits for them; a callback that called add() or
    // remove() would deadlock.
    const std::lock_guard lock(_mutex);
    for (const auto &[id, stopIfIdle] : _connections)
        stopIfIdle();
}

} // namespace nestara::server
