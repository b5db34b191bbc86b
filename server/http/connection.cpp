#include "server/http/connection.h"

#include <algorithm>
#include <chrono>

namespace nestara::server {

namespace {

using namespace std::chrono_literals;

// What a connection waiting for its next request holds: a small read, no parser, no large buffer.
constexpr std::size_t kFirstReadBytes = 1024;
// After a refusal, what is still read (and dropped) before closing, and for how long.
constexpr std::size_t kMaxDrainBytes = 1024 * 1024;
constexpr auto kDrainTime = 2s;

bool isHeadOrGet(http::verb method)
{
    return method == http::verb::get || method == http::verb::head;
}

// The status to answer a failed read of a request with; 0: close without a word (a client too
// slow for its deadline is not worth a reply).
int statusForReadError(const beast::error_code &error)
{
    if (error.category() != http::make_error_code(http::error::end_of_stream).category())
        return 0; // the connection itself failed
    if (error == http::error::end_of_stream || error == http::error::partial_message)
        return 0;
    if (error == http::error::header_limit || error == http::error::buffer_overflow)
        return 431;
    if (error == http::error::body_limit)
        return 413;
    return 400;
}

bool isDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One Content-Length of digits only: "+23", "23, 23" or two fields are refused, since an agent in
// front of the service could read them differently.
bool hasStrictLength(const Headers &headers)
{
    const std::size_t count = headers.count("Content-Length");
    return count == 0 || (count == 1 && isDigits(*headers.find("Content-Length")));
}

std::chrono::milliseconds bodyTime(const HttpLimits &limits, std::uint64_t length)
{
    const auto rate = std::max<std::uint64_t>(1, limits.minBodyBytesPerSecond);
    return limits.bodyGrace + std::chrono::milliseconds(length * 1000 / rate);
}

} // namespace

template <typename Stream>
Connection<Stream>::Connection(const ConnectionContext &context, Stream stream, std::string clientAddress,
                               ConnectionCount::Ticket ticket)
    : _context(context), _stream(std::move(stream)),
      _buffer(context.limits.maxHeadBytes + 8 * 1024), _clientAddress(std::move(clientAddress)),
      _ticket(std::move(ticket))
{
}

template <typename Stream>
Connection<Stream>::~Connection()
{
    _context.registry.remove(_registryId);
}

template <typename Stream>
void Connection<Stream>::start()
{
    _registryId = _context.registry.add([weak = this->weak_from_this(), executor = _stream.get_executor()] {
        asio::post(executor, [weak] {
            if (const auto self = weak.lock())
                self->stopIfIdle();
        });
    });
    asio::co_spawn(_stream.get_executor(), [self = this->shared_from_this()] { return self->run(); },
                   [](const std::exception_ptr &) {});
}

template <typename Stream>
void Connection<Stream>::stopIfIdle()
{
    if (_idle)
        lowest().cancel();
}

template <typename Stream>
asio::awaitable<void> Connection<Stream>::run()
{
    if constexpr (std::is_same_v<Stream, TlsStream>) {
        lowest().expires_after(_context.limits.headTime);
        const auto [error] = co_await _stream.async_handshake(asio::ssl::stream_base::server, kAwaitTuple);
        if (error) {
            lowest().close();
            co_return;
        }
    }
    Next next = Next::Close;
    while (!_context.stopping) {
        // Bytes already read belong to the next (pipelined) request.
        if (_buffer.size() == 0) {
            const bool arrived = co_await awaitFirstByte();
            if (!arrived) {
                next = Next::Close;
                break;
            }
        }
        next = co_await exchange();
        if (next != Next::Keep)
            break;
        if (_buffer.size() == 0)
            _buffer.shrink_to_fit();
    }
    co_await shutdown(next == Next::DrainAndClose);
}

template <typename Stream>
asio::awaitable<bool> Connection<Stream>::awaitFirstByte()
{
    _idle = true;
    if (_context.stopping) {
        _idle = false;
        co_return false;
    }
    lowest().expires_after(_context.limits.idleTime);
    const auto [error, bytes] = co_await _stream.async_read_some(_buffer.prepare(kFirstReadBytes), kAwaitTuple);
    _idle = false;
    if (error)
        co_return false;
    _buffer.commit(bytes);
    co_return true;
}

template <typename Stream>
asio::awaitable<typename Connection<Stream>::Next> Connection<Stream>::exchange()
{
    const HttpLimits &limits = _context.limits;
    HttpService &service = _context.service;
    http::request_parser<http::string_body> parser;
    parser.header_limit(static_cast<std::uint32_t>(limits.maxHeadBytes));
    parser.body_limit(limits.maxBodyBytes);

    // The head within its time of the first byte, whatever the pace of the bytes.
    lowest().expires_after(limits.headTime);
    const auto [headError, headBytes] = co_await http::async_read_header(_stream, _buffer, parser, kAwaitTuple);
    if (headError) {
        const int status = statusForReadError(headError);
        if (status == 0)
            co_return Next::Close;
        co_return co_await refuse(service.refusal(status), 11);
    }

    const auto &head = parser.get();
    const unsigned version = head.version();
    if (head.target().size() > limits.maxTargetBytes)
        co_return co_await refuse(service.refusal(414), version);
    HttpRequest request;
    request.method = std::string(head.method_string());
    request.clientAddress = _clientAddress;
    std::size_t fields = 0;
    for (const auto &field : head) {
        if (++fields > limits.maxFields)
            co_return co_await refuse(service.refusal(431), version);
        request.headers.add(std::string(field.name_string()), std::string(field.value()));
    }
    auto target = decodeTarget(head.target());
    if (!target || !hasStrictLength(request.headers))
        co_return co_await refuse(service.refusal(400), version);
    request.path = std::move(target->path);
    request.query = std::move(target->query);

    const std::uint64_t length = parser.content_length().value_or(0);
    std::optional<HttpResponse> refusal = service.screen(request);
    if (!refusal && isHeadOrGet(head.method()) && (length > 0 || parser.chunked()))
        refusal = service.refusal(400); // never read a body as the next request
    if (!refusal && length > limits.maxBodyBytes)
        refusal = service.refusal(413);
    if (refusal) {
        service.answered(request, refusal->status, {});
        co_return co_await refuse(std::move(*refusal), version);
    }

    if (!parser.is_done()) {
        if (equalsIgnoringCase(request.headers.value("Expect"), "100-continue")) {
            http::response<http::empty_body> proceed(http::status::continue_, version);
            lowest().expires_after(limits.writeTime);
            const auto [error, bytes] = co_await http::async_write(_stream, proceed, kAwaitTuple);
            if (error)
                co_return Next::Close;
        }
        lowest().expires_after(bodyTime(limits, length));
        const auto [bodyError, bodyBytes] = co_await http::async_read(_stream, _buffer, parser, kAwaitTuple);
        if (bodyError) {
            const int status = statusForReadError(bodyError);
            if (status == 0)
                co_return Next::Close;
            co_return co_await refuse(service.refusal(status), version);
        }
    }
    request.body = std::move(parser.get().body());
    const bool keepAlive = parser.get().keep_alive() && !_context.stopping;
    const bool headOnly = parser.get().method() == http::verb::head;

    // Time spent waiting for a worker or the database is not the client's.
    lowest().expires_never();
    request.receivedAt = std::chrono::steady_clock::now();
    // The other connections of this thread with a request read get to read it first, so that
    // one look at the database's change signal can tell all of them whether it changed.
    co_await asio::post(_stream.get_executor(), asio::use_awaitable);
    // What is known from memory is answered here; everything else waits for a worker, so a slow
    // query never holds up this thread.
    // (No co_await inside a conditional expression: GCC 12 mishandles its temporaries.)
    std::optional<HttpResponse> atOnce = service.answerAtOnce(request);
    HttpResponse response;
    if (atOnce)
        response = std::move(*atOnce);
    else
        response = co_await answerOnPool(request);
    const int status = response.status;
    const bool written = co_await write(std::move(response), version, keepAlive, headOnly);
    const auto duration = std::chrono::steady_clock::now() - request.receivedAt;
    service.answered(request, status, std::chrono::duration_cast<std::chrono::microseconds>(duration));
    co_return written && keepAlive ? Next::Keep : Next::Close;
}

template <typename Stream>
asio::awaitable<HttpResponse> Connection<Stream>::answerOnPool(const HttpRequest &request)
{
    HttpService &service = _context.service;
    auto answer = [&service, &request]() -> asio::awaitable<HttpResponse> { co_return service.answer(request); };
    co_return co_await asio::co_spawn(_context.handlers, std::move(answer), asio::use_awaitable);
}

template <typename Stream>
asio::awaitable<typename Connection<Stream>::Next> Connection<Stream>::refuse(HttpResponse response, unsigned version)
{
    co_await write(std::move(response), version, false, false);
    co_return Next::DrainAndClose;
}

template <typename Stream>
asio::awaitable<bool> Connection<Stream>::write(HttpResponse response, unsigned version, bool keepAlive,
                                                bool headOnly)
{
    co_return co_await writeReply(_stream, response, version, keepAlive, headOnly, _context.limits.writeTime);
}

template <typename Stream>
asio::awaitable<void> Connection<Stream>::shutdown(bool drain)
{
    if constexpr (std::is_same_v<Stream, TlsStream>) {
        lowest().expires_after(kDrainTime);
        co_await _stream.async_shutdown(kAwaitTuple);
    } else {
        beast::error_code ignored;
        lowest().socket().shutdown(tcp::socket::shutdown_send, ignored);
        if (drain) {
            lowest().expires_after(kDrainTime);
            for (std::size_t drained = 0; drained < kMaxDrainBytes;) {
                _buffer.clear();
                const auto [error, bytes] = co_await _stream.async_read_some(_buffer.prepare(4096), kAwaitTuple);
                if (error)
                    break;
                drained += bytes;
            }
        }
    }
    lowest().close();
}

template class Connection<PlainStream>;
template class Connection<TlsStream>;

} // namespace nestara::server
