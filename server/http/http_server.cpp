/*
 * Accepts connections on the first I/O context and deals them out in turn to all contexts, each
 * run by one thread. An accepted socket passes from acceptLoop() to serve(), which either takes a
 * ticket for its address and starts a plain or TLS connection, or has a 503 sent. listen() comes
 * before run(), which blocks its caller; stop() lets it return by closing the acceptor, dropping
 * the work guards and having the registry stop idle connections.
 */
#include "server/http/http_server.h"

#include "server/http/connection.h"

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace nestara::server {

namespace {

using namespace std::chrono_literals;

// Told to a client past the connection limits, without reading anything it sent.
asio::awaitable<void> refuseBusy(beast::tcp_stream stream, HttpResponse response)
{
    // The coroutine owns stream and response, so both outlive the serve() call that spawned it; 11
    // means HTTP/1.1, and the client has 2 s to take the reply.
    co_await writeReply(stream, response, 11, false, false, 2s);
    beast::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream.close();
}

// Each ECDSA suite has an RSA twin, so a certificate with either kind of key can be used.
constexpr const char *kTls12Ciphers = "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
                                      "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:"
                                      "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";

asio::ssl::context makeTlsContext(const TlsFiles &files)
{
    asio::ssl::context context(asio::ssl::context::tls_server);
    context.set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                        asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                        asio::ssl::context::no_tlsv1_1 | asio::ssl::context::single_dh_use);
    // TLS 1.2 only with forward secrecy (ECDHE) and authenticated encryption (GCM, ChaCha20-Poly1305):
    // no static RSA key exchange, no CBC and no SHA-1. TLS 1.3's own suites are all of that kind.
    if (SSL_CTX_set_cipher_list(context.native_handle(), kTls12Ciphers) != 1)
        throw std::runtime_error("cannot set the TLS 1.2 cipher suites");
    beast::error_code error;
    context.use_certificate_chain_file(files.certificate, error);
    // The key is tried only once the chain has loaded, so the first failure is the one reported.
    if (!error)
        context.use_private_key_file(files.privateKey, asio::ssl::context::pem, error);
    if (error)
        throw std::runtime_error("cannot load the TLS certificate or key: " + error.message());
    return context;
}

std::vector<std::unique_ptr<asio::io_context>> makeContexts(std::size_t count)
{
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    // A count of 0 still gives one context, since the acceptor needs the front one.
    for (std::size_t i = 0; i < std::max<std::size_t>(1, count); ++i)
        contexts.push_back(std::make_unique<asio::io_context>(1)); // run by one thread
    return contexts;
}

} // namespace

HttpServer::HttpServer(HttpService &service, HttpServerSettings settings)
    : _service(service), _settings(std::move(settings)), _contexts(makeContexts(_settings.ioThreads)),
      _handlers(std::max<std::size_t>(1, _settings.handlerThreads)), _acceptor(*_contexts.front()),
      _count(_settings.limits.maxConnections, _settings.limits.maxConnectionsPerAddress),
      _context{_service, _settings.limits, _handlers.get_executor(), _stopping, _registry}
{
    if (_settings.tls)
        _tls.emplace(makeTlsContext(*_settings.tls));
    // Without a guard, run() on a context with nothing pending would return at once.
    for (const auto &context : _contexts)
        _untilStop.push_back(asio::make_work_guard(*context));
}

int HttpServer::listen(const std::string &host, int port)
{
    tcp::resolver resolver(*_contexts.front());
    const auto endpoint = resolver.resolve(host, std::to_string(port), tcp::resolver::passive)->endpoint();
    _acceptor.open(endpoint.protocol());
    _acceptor.set_option(asio::socket_base::reuse_address(true));
    // Without it Nagle's algorithm and the peer's delayed acknowledgement hold a reply for about
    // 40 ms; accepted sockets inherit it.
    _acceptor.set_option(tcp::no_delay(true));
    _acceptor.bind(endpoint);
    _acceptor.listen(asio::socket_base::max_listen_connections);
    return _acceptor.local_endpoint().port();
}

void HttpServer::run()
{
    asio::co_spawn(_acceptor.get_executor(), acceptLoop(), [](const std::exception_ptr &) {});
    std::vector<std::thread> threads;
    // Starts at 1 because the calling thread runs context 0: with ioThreads at 2, one thread is
    // created.
    for (std::size_t i = 1; i < _contexts.size(); ++i)
        threads.emplace_back([&context = *_contexts[i]] { context.run(); });
    _contexts.front()->run();
    for (std::thread &thread : threads)
        thread.join();
    // Joined last, when no I/O thread is left to hand work to the pool.
    _handlers.join();
}

void HttpServer::stop()
{
    // Set first, so the callbacks run by stopIdle() already see it.
    _stopping = true;
    asio::post(_acceptor.get_executor(), [this] {
        beast::error_code ignored;
        _acceptor.close(ignored);
    });
    // Each guard is let go on its own thread; a thread ends once its connections have.
    for (std::size_t i = 0; i < _contexts.size(); ++i)
        asio::post(*_contexts[i], [this, i] { _untilStop[i].reset(); });
    _registry.stopIdle();
}

asio::awaitable<void> HttpServer::acceptLoop()
{
    asio::steady_timer pause(_acceptor.get_executor());
    while (_acceptor.is_open()) {
        auto [error, socket] = co_await _acceptor.async_accept(nextContext(), kAwaitTuple);
        // Closing the acceptor aborts a pending accept; the is_open() test also catches a close
        // that came after an accept finished but before this coroutine resumed, and that socket is
        // dropped.
        if (error == asio::error::operation_aborted || !_acceptor.is_open())
            break;
        if (error) {
            // Out of descriptors or memory for now: try again shortly rather than spin.
            pause.expires_after(50ms);
            co_await pause.async_wait(kAwaitTuple);
            continue;
        }
        serve(tcp::socket(std::move(socket)));
    }
}

asio::io_context &HttpServer::nextContext()
{
    asio::io_context &context = *_contexts[_nextContext];
    // With two contexts the turn goes 0, 1, 0, 1; a failed accept uses up a turn too.
    _nextContext = (_nextContext + 1) % _contexts.size();
    return context;
}

void HttpServer::serve(tcp::socket socket)
{
    beast::error_code error;
    // Fails when the client is already gone; returning destroys the socket, which closes it.
    const auto peer = socket.remote_endpoint(error);
    if (error)
        return;
    socket.set_option(tcp::no_delay(true), error);
    const std::string address = peer.address().to_string();
    auto ticket = _count.admit(address);
    if (!ticket) {
        // Runs on the socket's own context, so a slow client does not hold up accepting.
        asio::co_spawn(socket.get_executor(), refuseBusy(beast::tcp_stream(std::move(socket)), _service.refusal(503)),
                       [](const std::exception_ptr &) {});
        return;
    }
    if (_tls) {
        // The ticket moves into the connection, so the place is freed when the connection is
        // destroyed.
        std::make_shared<Connection<TlsStream>>(_context, TlsStream(beast::tcp_stream(std::move(socket)), *_tls), address,
                                                std::move(*ticket))
            ->start();
    } else {
        std::make_shared<Connection<PlainStream>>(_context, PlainStream(std::move(socket)), address, std::move(*ticket))
            ->start();
    }
}

} // namespace nestara::server
