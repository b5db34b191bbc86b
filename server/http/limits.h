#pragma once

#include <chrono>
#include <cstddef>

namespace nestara::server {

// What one connection may cost the service, in bytes and in time.
struct HttpLimits {
    std::size_t maxHeadBytes = 16 * 1024;  // request line and fields (431 beyond)
    std::size_t maxFields = 100;           // (431 beyond)
    std::size_t maxTargetBytes = 8 * 1024; // (414 beyond)
    std::size_t maxBodyBytes = 64 * 1024;  // (413 beyond)
    // From a request's first byte to the end of its head.
    std::chrono::milliseconds headTime = std::chrono::seconds(10);
    // A body has this long plus its size at the minimum rate.
    std::chrono::milliseconds bodyGrace = std::chrono::seconds(10);
    std::size_t minBodyBytesPerSecond = 4096;
    // A kept-alive (or new) connection may wait this long for its next request.
    std::chrono::milliseconds idleTime = std::chrono::seconds(30);
    // A client that does not take its reply.
    std::chrono::milliseconds writeTime = std::chrono::seconds(10);
    std::size_t maxConnections = 16384;
    std::size_t maxConnectionsPerAddress = 1024;
};

} // namespace nestara::server
