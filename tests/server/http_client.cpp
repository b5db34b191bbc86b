/*
 * Makes one HTTP request and blocks until it is answered, fails or times out. httpRequest builds
 * the message and runs the exchange coroutine on an io_context of its own, so no state survives
 * between calls. The coroutine fills the reply only after the whole response has been read, so an
 * earlier failure leaves the status at 0.
 */
#include "tests/server/http_client.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/as_tuple.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <strings.h>

namespace nestara::test {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

// Makes co_await return the error code as a value instead of throwing it, so each step can simply
// leave.
constexpr auto kTuple = asio::experimental::as_tuple(asio::use_awaitable);

asio::awaitable<void> exchange(int port, http::request<http::string_body> request, std::chrono::milliseconds timeout,
                               ClientReply &reply)
{
    beast::tcp_stream stream(co_await asio::this_coro::executor);
    // Set once and not renewed, so connecting, writing and reading share this single allowance.
    stream.expires_after(timeout);
    const tcp::endpoint server(asio::ip::address_v4::loopback(), static_cast<unsigned short>(port));
    const auto [connectError] = co_await stream.async_connect(server, kTuple);
    if (connectError)
        co_return;
    const auto [writeError, writtenBytes] = co_await http::async_write(stream, request, kTuple);
    if (writeError)
        co_return;
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    // A body above 64 MiB fails the read and is reported as status 0.
    parser.body_limit(64 * 1024 * 1024);
    // A HEAD response may announce a Content-Length without sending a body; unless told so, the
    // parser would wait for those bytes.
    if (request.method() == http::verb::head)
        parser.skip(true);
    const auto [readError, readBytes] = co_await http::async_read(stream, buffer, parser, kTuple);
    if (readError)
        co_return;
    const auto &response = parser.get();
    reply.status = static_cast<int>(response.result_int());
    // Repeated fields are all kept, in order; headerValue then finds the first.
    for (const auto &field : response)
        reply.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    reply.body = response.body();
}

} // namespace

std::string headerValue(const ClientHeaders &headers, const std::string &name)
{
    for (const auto &[key, value] : headers) {
        if (strcasecmp(key.c_str(), name.c_str()) == 0)
            return value;
    }
    return {};
}

ClientReply httpRequest(int port, const std::string &method, const std::string &target, const ClientHeaders &headers,
                        const std::string &body, std::chrono::milliseconds timeout)
{
    http::request<http::string_body> request;
    request.method_string(method);
    request.target(target);
    request.version(11);
    request.set(http::field::host, "127.0.0.1");
    // set replaces, so a caller can override Host, and a name passed twice keeps its last value.
    for (const auto &[name, value] : headers)
        request.set(name, value);
    if (!body.empty()) {
        if (request.find(http::field::content_type) == request.end())
            request.set(http::field::content_type, "application/json");
        request.body() = body;
    }
    // Must follow the body, from which it works out the Content-Length.
    request.prepare_payload();
    ClientReply reply;
    asio::io_context io;
    asio::co_spawn(io, exchange(port, std::move(request), timeout, reply), asio::detached);
    // Returns once the coroutine has finished, which is why it may hold a reference to the local
    // `reply`.
    io.run();
    return reply;
}

} // namespace nestara::test
