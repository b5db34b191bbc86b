#pragma once

// Cuts connections that hold a worker without delivering a whole request in time. cpp-httplib's read
// timeout starts again with every byte, so a client sending one header byte every few seconds would
// keep its worker for as long as it likes; a handful of such clients would stop the service.
//
// The watchdog finds the service's connections among the process's sockets (Linux /proc), counts
// each one's time since it was accepted or since its last reply, and shuts down those that have
// not reached a handler within the limit.

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace nestara::server {

class ConnectionWatchdog {
public:
    ConnectionWatchdog(int listenPort, std::chrono::milliseconds requestTimeLimit);
    ~ConnectionWatchdog();
    ConnectionWatchdog(const ConnectionWatchdog &) = delete;
    ConnectionWatchdog &operator=(const ConnectionWatchdog &) = delete;

    // The request was read whole and is being answered: no limit while it is.
    void handling(const httplib::Request &request);
    // The reply was sent; a kept-alive connection has the limit again for its next request.
    void finished(const httplib::Request &request);

private:
    struct Connection {
        int fd = -1;
        std::chrono::steady_clock::time_point waitingSince;
        bool handling = false;
    };
    using Clock = std::chrono::steady_clock;

    void run();
    void mark(const httplib::Request &request, bool handling);

    const int _listenPort;
    const std::chrono::milliseconds _limit;
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _stopping = false;
    std::map<std::string, Connection> _connections; // by the peer's address and port
    std::thread _thread;
};

} // namespace nestara::server
