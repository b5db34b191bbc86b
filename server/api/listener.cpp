#include "server/api/listener.h"

#include <sys/socket.h>

namespace nestara::server {

Listener::Listener(httplib::Server &server) : _server(server)
{
    // Without it Nagle's algorithm and the peer's delayed acknowledgement hold each reply after the
    // first on a kept-alive connection for about 40 ms. Accepted sockets inherit it from the listener.
    _server.set_tcp_nodelay(true);
    _server.set_socket_options([this](int socket) {
        const int on = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        _socket = socket;
    });
}

int Listener::bind(const std::string &host, int port)
{
    const int bound = port == 0 ? _server.bind_to_any_port(host) : (_server.bind_to_port(host, port) ? port : -1);
    // cpp-httplib listens with a backlog of 5, which drops bursts of new connections; listening again
    // raises it to the system's limit.
    if (bound >= 0 && _socket >= 0)
        ::listen(_socket, SOMAXCONN);
    return bound;
}

} // namespace nestara::server
