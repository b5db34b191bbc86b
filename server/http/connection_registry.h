#pragma once

#include <functional>
#include <mutex>
#include <unordered_map>

namespace nestara::server {

// The connections alive, so that a stop can reach those waiting for a request.
class ConnectionRegistry {
public:
    using Id = unsigned long long;

    // `stopIfIdle` must be safe to call from any thread until remove(id) returns.
    Id add(std::function<void()> stopIfIdle);
    void remove(Id id);
    void stopIdle();

private:
    std::mutex _mutex;
    Id _next = 0;
    std::unordered_map<Id, std::function<void()>> _connections;
};

} // namespace nestara::server
