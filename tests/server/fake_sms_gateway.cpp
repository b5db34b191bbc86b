/*
 * Serves HTTP on a loopback port from a background thread, and builds the configuration text that
 * points at it. The accept loop starts one coroutine per connection; each reads a request, passes
 * it to nextAnswer, which records it and picks the answer, and then writes that answer back. The
 * recorded requests and the queued answers are shared between the serving thread and the test's
 * thread, so both are touched only under the mutex.
 */
#include "tests/server/fake_sms_gateway.h"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <cctype>
#include <functional>
#include <regex>

namespace nestara::test {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

// `io` must stay declared before `acceptor`, which is built on it and has to be destroyed first.
struct FakeSmsGateway::Server {
    asio::io_context io;
    // Port 0 lets the system choose a free port. The acceptor is already listening once
    // constructed, so early connections wait in the backlog until the thread runs.
    tcp::acceptor acceptor{io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
};

namespace {

using AnswerFor = std::function<FakeAnswer(ReceivedRequest)>;

// Parameters are taken by value because the coroutine outlives the call that spawned it. One
// request is served per connection; the socket closes when the coroutine ends.
asio::awaitable<void> serve(tcp::socket socket, AnswerFor answerFor)
{
    try {
        boost::beast::flat_buffer buffer;
        http::request<http::string_body> request;
        co_await http::async_read(socket, buffer, request, asio::use_awaitable);
        ReceivedRequest recorded{std::string(request.method_string()), std::string(request.target()), {}, request.body()};
        for (const auto &field : request) {
            std::string name(field.name_string());
            // The unsigned char parameter keeps tolower defined for bytes above 127. A repeated
            // header keeps its last value.
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            recorded.headers[name] = std::string(field.value());
        }
        // Recording happens before the delay, so a request shows up in requests() even if its
        // sender gives up waiting.
        const FakeAnswer answer = answerFor(std::move(recorded));
        if (answer.delay.count() > 0) {
            // The wait suspends this coroutine only; the thread goes on serving other connections
            // during a stall.
            asio::steady_timer timer(socket.get_executor(), answer.delay);
            co_await timer.async_wait(asio::use_awaitable);
        }
        http::response<http::string_body> response(static_cast<http::status>(answer.status), 11);
        response.set(http::field::content_type, "application/json");
        if (!answer.retryAfter.empty())
            response.set(http::field::retry_after, answer.retryAfter);
        response.body() = answer.body;
        // Derives Content-Length from the body, so it must come after the body is set.
        response.prepare_payload();
        co_await http::async_write(socket, response, asio::use_awaitable);
    } catch (const std::exception &) {
        // The service gave up on a stalled answer: nothing to do.
    }
}

asio::awaitable<void> acceptAll(tcp::acceptor &acceptor, AnswerFor answerFor)
{
    for (;;) {
        tcp::socket socket = co_await acceptor.async_accept(asio::use_awaitable);
        asio::co_spawn(acceptor.get_executor(), serve(std::move(socket), answerFor), asio::detached);
    }
}

} // namespace

FakeSmsGateway::FakeSmsGateway() : _server(std::make_unique<Server>())
{
    _port = _server->acceptor.local_endpoint().port();
    // The accept loop is spawned before run() starts; otherwise run() would find no work and
    // return at once.
    asio::co_spawn(_server->io,
                   acceptAll(_server->acceptor, [this](ReceivedRequest request) { return nextAnswer(std::move(request)); }),
                   asio::detached);
    _thread = std::thread([this] { _server->io.run(); });
}

FakeSmsGateway::~FakeSmsGateway()
{
    // The accept loop never ends by itself, so stop() is what makes run() return. The join must
    // finish before the members are destroyed, since the thread uses them.
    _server->io.stop();
    _thread.join();
}

FakeAnswer FakeSmsGateway::nextAnswer(ReceivedRequest request)
{
    // One lock covers both recording and taking the answer, so concurrent requests receive answers
    // in the order they are recorded.
    const std::lock_guard lock(_mutex);
    _requests.push_back(std::move(request));
    if (_queued.empty())
        return FakeAnswer{};
    FakeAnswer answer = _queued.front();
    _queued.pop_front();
    return answer;
}

void FakeSmsGateway::answerNext(std::vector<FakeAnswer> answers)
{
    const std::lock_guard lock(_mutex);
    // Replaces answers still waiting from an earlier call rather than adding to them.
    _queued.assign(answers.begin(), answers.end());
}

std::vector<ReceivedRequest> FakeSmsGateway::requests() const
{
    const std::lock_guard lock(_mutex);
    return _requests;
}

std::string FakeSmsGateway::lastCode() const
{
    // requests() takes the lock itself and returns a copy, so the mutex must not be held here.
    const auto all = requests();
    if (all.empty())
        return {};
    static const std::regex kCode("#([0-9]{6})");
    std::smatch match;
    // Decoding comes first because a form body carries "#" as %23: "%23123456" becomes "#123456",
    // which yields "123456".
    const std::string body = formDecoded(all.back().body);
    return std::regex_search(body, match, kCode) ? match[1].str() : std::string();
}

std::string formDecoded(const std::string &text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            // Malformed escapes are kept as they are: "a+b%21" gives "a b!", while a trailing "%2"
            // stays "%2".
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

QString writeFile(const QString &path, const QByteArray &text, QFile::Permissions mode)
{
    QFile file(path);
    // A short write counts as failure too, and qFatal ends the test process.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
    file.close();
    file.setPermissions(mode);
    return path;
}

// `shape` is a run of members without the outer braces, as formShape and jsonShape return.
// `keyFile` goes in unescaped, so it must hold no quotes or backslashes.
QString gatewayConfig(const QTemporaryDir &dir, const QString &name, const QByteArray &shape, const QString &keyFile)
{
    const QByteArray text = "{" + shape + ", \"key_file\": \"" + keyFile.toUtf8() +
                            "\", \"timeout_seconds\": 0.5, \"retries\": 2, \"backoff_seconds\": 0.05}";
    return writeFile(dir.filePath(name), text, QFile::ReadOwner | QFile::WriteOwner);
}

// The braces stay in the text as placeholders. The success rule agrees with the default
// FakeAnswer, whose return.status is 200.
QByteArray formShape(int port)
{
    return "\"url\": \"http://127.0.0.1:" + QByteArray::number(port) +
           "/v1/{key}/sms/send.json\", \"form\": {\"receptor\": \"{phone}\", \"message\": \"{text}\", \"sender\": \"10008663\"}, \"success\": {\"field\": \"return.status\", \"equals\": 200}";
}

// The default FakeAnswer has no top-level status, so success under this shape needs a queued body
// such as {"status": 1}.
QByteArray jsonShape(int port)
{
    return "\"url\": \"http://127.0.0.1:" + QByteArray::number(port) +
           "/v1/send/bulk\", \"headers\": {\"X-API-KEY\": \"{key}\"}, \"json\": {\"lineNumber\": 30007732000000, \"messageText\": \"{text}\", \"mobiles\": [\"{phone}\"]}, \"success\": {\"field\": \"status\", \"equals\": 1}";
}

} // namespace nestara::test
