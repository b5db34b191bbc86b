#pragma once

// The service's HTTP/1.1 server on Boost.Beast: a connection costs memory, never a thread. A few
// I/O threads read and write the connections, each its own share with a scheduler of its own (no
// lock or wake-up shared between them); replies are computed on a bounded pool, so a slow query
// never holds up the reading of other requests.

#include "server/http/asio.h"
#include "server/http/connection.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nestara::server {

struct TlsFiles {
    std::string certificate; // PEM chain
    std::string privateKey;  // PEM
};

struct HttpServerSettings {
    HttpLimits limits;
    std::size_t handlerThreads = 16;
    std::size_t ioThreads = 2;
    std::optional<TlsFiles> tls;
};

class HttpServer {
public:
    // Throws std::runtime_error when the TLS files cannot be loaded.
    HttpServer(HttpService &service, HttpServerSettings settings);
    HttpServer(const HttpServer &) = delete;
    HttpServer &operator=(const HttpServer &) = delete;

    // Binds and listens (port 0: any free port); the port bound. Throws std::system_error.
    int listen(const std::string &host, int port);
    // The listening socket, for inspection.
    int nativeSocket() { return static_cast<int>(_acceptor.native_handle()); }
    // Serves until stop(), then returns once every request under way has been answered.
    void run();
    // Stops accepting, closes idle connections and lets the others finish; from any thread.
    void stop();

private:
    using WorkGuard = asio::executor_work_guard<asio::io_context::executor_type>;

    asio::awaitable<void> acceptLoop();
    void serve(tcp::socket socket);
    // The I/O thread that takes the next connection, in turn.
    asio::io_context &nextContext();

    HttpService &_service;
    const HttpServerSettings _settings;
    // One per I/O thread, each run by that thread alone; the first also accepts.
    std::vector<std::unique_ptr<asio::io_context>> _contexts;
    // Keeps a thread without connections running until stop().
    std::vector<WorkGuard> _untilStop;
    std::size_t _nextContext = 0; // only touched by the accepting thread
    asio::thread_pool _handlers;
    std::optional<asio::ssl::context> _tls;
    tcp::acceptor _acceptor;
    ConnectionCount _count;
    ConnectionRegistry _registry;
    std::atomic<bool> _stopping = false;
    const ConnectionContext _context;
};

} // namespace nestara::server
