/*
 * Sends one HTTP request to a gateway and hands back the status, body and Retry-After of the
 * answer. exchange() blocks its caller while talk() runs as a coroutine that resolves, connects
 * and, for HTTPS, does the handshake before roundTrip() writes and reads. Network failures and a
 * timeout come out as GatewayUnreachable; an HTTP error status is an ordinary answer for the
 * caller to judge.
 */
#include "server/sign_in/gateway_client.h"

#include "server/http/asio.h"

#include <boost/asio/ssl/host_name_verification.hpp>

#include <charconv>
#include <exception>

namespace nestara::server {

namespace {

// More than any gateway's answer to one message; a bigger one is not read.
constexpr std::size_t kMaxAnswerBytes = 64 * 1024;

http::request<http::string_body> httpMessage(const GatewayRequest &request)
{
    http::request<http::string_body> message(http::string_to_verb(request.method), request.address.target, 11);
    message.set(http::field::host, request.address.host);
    message.set(http::field::user_agent, "nestara-server");
    message.set(http::field::connection, "close");
    // Set after the defaults, so a configured header of the same name replaces one of them.
    for (const auto &[name, value] : request.headers)
        message.set(name, value);
    message.body() = request.body;
    // Works out Content-Length from the body, so it must follow the body's assignment.
    message.prepare_payload();
    return message;
}

// Takes whole seconds only: "30" gives 30 s, while an absent header, a date, "-5" or "30 s" gives
// none.
std::optional<std::chrono::seconds> retryAfterOf(std::string_view value)
{
    long seconds = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    if (value.empty() || error != std::errc() || end != value.data() + value.size() || seconds < 0)
        return std::nullopt;
    return std::chrono::seconds(seconds);
}

template <typename Stream>
asio::awaitable<GatewayAnswer> roundTrip(Stream &stream, const http::request<http::string_body> &message)
{
    co_await http::async_write(stream, message, asio::use_awaitable);
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    // A longer body makes the read fail, which exchange() reports as GatewayUnreachable instead of
    // returning a cut answer.
    parser.body_limit(kMaxAnswerBytes);
    co_await http::async_read(stream, buffer, parser, asio::use_awaitable);
    const auto &response = parser.get();
    co_return GatewayAnswer{static_cast<int>(response.result_int()), response.body(),
                            retryAfterOf(response[http::field::retry_after])};
}

// `request` is taken by value so that the coroutine's frame owns it across suspensions; `tls` must
// outlive the coroutine, and null selects plain HTTP.
asio::awaitable<GatewayAnswer> talk(GatewayRequest request, asio::ssl::context *tls)
{
    const auto executor = co_await asio::this_coro::executor;
    tcp::resolver resolver(executor);
    const auto endpoints = co_await resolver.async_resolve(request.address.host, request.address.port, asio::use_awaitable);
    const auto message = httpMessage(request);
    if (!tls) {
        beast::tcp_stream stream(executor);
        co_await stream.async_connect(endpoints, asio::use_awaitable);
        co_return co_await roundTrip(stream, message);
    }
    beast::ssl_stream<beast::tcp_stream> stream(executor, *tls);
    // The name the certificate must carry, and the one the server picks its certificate by.
    if (!SSL_set_tlsext_host_name(stream.native_handle(), request.address.host.c_str()))
        throw GatewayUnreachable("the gateway's host name cannot be used for TLS");
    // verify_peer alone checks the certificate chain; without this, a valid certificate of another
    // host would pass the handshake.
    stream.set_verify_callback(asio::ssl::host_name_verification(request.address.host));
    co_await beast::get_lowest_layer(stream).async_connect(endpoints, asio::use_awaitable);
    co_await stream.async_handshake(asio::ssl::stream_base::client, asio::use_awaitable);
    co_return co_await roundTrip(stream, message);
}

} // namespace

// A `caFile` that cannot be loaded throws boost::system::system_error from here, when the client
// is built, not at the first message.
GatewayClient::GatewayClient(const std::optional<std::string> &caFile) : _tls(asio::ssl::context::tls_client)
{
    _tls.set_default_verify_paths();
    if (caFile)
        _tls.load_verify_file(*caFile);
    _tls.set_verify_mode(asio::ssl::verify_peer);
}

GatewayAnswer GatewayClient::exchange(const GatewayRequest &request, std::chrono::milliseconds timeout)
{
    std::optional<GatewayAnswer> answer;
    std::exception_ptr failure;
    {
        // A context of the call's own: whatever is still under way when the time is up ends with it.
        asio::io_context io;
        // The completion handler writes to `answer` and `failure` by reference, so both are
        // declared outside the block and outlive `io`.
        asio::co_spawn(io, talk(request, request.address.https ? &_tls : nullptr),
                       [&](std::exception_ptr error, GatewayAnswer result) {
                           if (error)
                               failure = error;
                           else
                               answer = std::move(result);
                       });
        io.run_for(timeout);
    }
    // Rethrown only to sort it by type; system_error is caught ahead of std::exception, its base,
    // to report the bare text of the error code.
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const boost::system::system_error &error) {
            throw GatewayUnreachable(error.code().message());
        } catch (const GatewayUnreachable &) {
            throw;
        } catch (const std::exception &error) {
            throw GatewayUnreachable(error.what());
        }
    }
    // Neither a failure nor an answer means the coroutine was still waiting when run_for()
    // returned.
    if (!answer)
        throw GatewayUnreachable("no answer within " + std::to_string(timeout.count()) + " ms");
    return *answer;
}

} // namespace nestara::server
