#pragma once

#include <httplib.h>

#include <string>

namespace nestara::server {

// Binds an HTTP server the way the service serves: replies sent at once, the address reusable
// after a restart, and bursts of new connections queued up to the system's limit.
class Listener {
public:
    // Installs the socket options on `server`, which must outlive this.
    explicit Listener(httplib::Server &server);

    // Binds to host:port (0: any free port); the port bound, or -1.
    int bind(const std::string &host, int port);
    // The listening socket once bound, -1 before.
    int socket() const { return _socket; }

private:
    httplib::Server &_server;
    int _socket = -1;
};

} // namespace nestara::server
