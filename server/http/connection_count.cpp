/*
 * Admission and release change the total and the per-address counts together under one mutex;
 * destroying a ticket gives its place back.
 */
#include "server/http/connection_count.h"

namespace nestara::server {

std::optional<ConnectionCount::Ticket> ConnectionCount::admit(const std::string &address)
{
    const std::lock_guard lock(_mutex);
    if (_total >= _maxTotal)
        return std::nullopt;
    std::size_t &mine = _byAddress[address];
    if (mine >= _maxPerAddress)
        return std::nullopt;
    ++mine;
    ++_total;
    return Ticket(*this, address);
}

std::size_t ConnectionCount::total() const
{
    const std::lock_guard lock(_mutex);
    return _total;
}

void ConnectionCount::release(const std::string &address)
{
    const std::lock_guard lock(_mutex);
    --_total;
    const auto it = _byAddress.find(address);
    // Dropping an address at zero keeps the map from growing with every client ever seen.
    if (it != _byAddress.end() && --it->second == 0)
        _byAddress.erase(it);
}

} // namespace nestara::server
