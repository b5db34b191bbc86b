#pragma once

// One client connection: reads requests one after the other, each within its deadlines, and
// answers them in order. Nothing read from a refused request is ever taken as the next one.

#include "server/http/asio.h"
#include "server/http/connection_count.h"
#include "server/http/connection_registry.h"
#include "server/http/limits.h"
#include "server/http/reply_head.h"
#include "server/http/service.h"

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <type_traits>
#include <string>

namespace nestara::server {

// What every connection of one server shares.
struct ConnectionContext {
    HttpService &service;
    const HttpLimits &limits;
    asio::thread_pool::executor_type handlers;
    const std::atomic<bool> &stopping;
    ConnectionRegistry &registry;
};

// Sends on a plain connection what its socket takes at once, without waiting; none on TLS.
template <typename Stream, typename Buffers>
std::size_t sendAtOnce(Stream &stream, const Buffers &buffers)
{
    if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
        tcp::socket &socket = stream.socket();
        beast::error_code error;
        if (!socket.non_blocking())
            socket.non_blocking(true, error);
        return error ? 0 : socket.write_some(buffers, error);
    } else {
        return 0;
    }
}

// Writes a reply in one gather write, within `time`; `headOnly` sends the length of the body but
// not the body. False when the client did not take it. A reply the socket takes whole (nearly
// all of them) is sent with no deadline armed and no wait.
template <typename Stream>
asio::awaitable<bool> writeReply(Stream &stream, const HttpResponse &response, unsigned version, bool keepAlive,
                                 bool headOnly, std::chrono::milliseconds time)
{
    const std::string head = replyHead(response, version, keepAlive);
    const bool body = !headOnly && statusAllowsBody(response.status);
    const std::array buffers{asio::buffer(head), asio::buffer(body ? std::string_view(response.body) : std::string_view())};
    beast::buffers_suffix rest(buffers);
    rest.consume(sendAtOnce(stream, buffers));
    if (beast::buffer_bytes(rest) == 0)
        co_return true;
    beast::get_lowest_layer(stream).expires_after(time);
    const auto [error, bytes] = co_await asio::async_write(stream, rest, kAwaitTuple);
    co_return !error;
}

using PlainStream = beast::tcp_stream;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

template <typename Stream>
class Connection : public std::enable_shared_from_this<Connection<Stream>> {
public:
    Connection(const ConnectionContext &context, Stream stream, std::string clientAddress,
               ConnectionCount::Ticket ticket);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Serves the connection on its I/O thread until it closes; the connection keeps itself alive.
    void start();

private:
    // After an exchange: go on, close, or close after reading what the client still sends, so
    // that closing with unread bytes does not reset the connection before the reply is read.
    enum class Next { Keep, Close, DrainAndClose };

    asio::awaitable<void> run();
    asio::awaitable<bool> awaitFirstByte();
    asio::awaitable<Next> exchange();
    asio::awaitable<Next> refuse(HttpResponse response, unsigned version);
    asio::awaitable<bool> write(HttpResponse response, unsigned version, bool keepAlive, bool headOnly);
    asio::awaitable<void> shutdown(bool drain);
    asio::awaitable<HttpResponse> answerOnPool(const HttpRequest &request);
    void stopIfIdle();

    beast::tcp_stream &lowest() { return beast::get_lowest_layer(_stream); }

    const ConnectionContext &_context;
    Stream _stream;
    beast::flat_buffer _buffer;
    const std::string _clientAddress;
    const ConnectionCount::Ticket _ticket;
    ConnectionRegistry::Id _registryId = 0;
    bool _idle = false; // waiting for a request's first byte; only touched on its I/O thread
};

extern template class Connection<PlainStream>;
extern template class Connection<TlsStream>;

} // namespace nestara::server
