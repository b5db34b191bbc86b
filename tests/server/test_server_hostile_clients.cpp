// The service as a hostile client finds it, without signing in: heads that never end, slow
// senders that reconnect when cut, bodies where none belongs, bytes after a refusal, pipelined
// requests, lengths a proxy could read differently, and thousands of idle connections. Each case
// checks what was answered, and that an ordinary request is answered promptly meanwhile or that
// the server's memory stayed bounded.

#include "tests/server/http_client.h"
#include "tests/server/server_harness.h"

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include <QFile>
#include <QtTest>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <algorithm>
#include <cerrno>
#include <thread>

namespace nestara::test {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace http = boost::beast::http;

// Enough connections for the idle case from one address, on a server that would otherwise refuse them.
const QStringList kServerArguments{"--connections-per-address", "20000", "--max-connections", "20000",
                                   "--request-time", "2"};

class Socket {
public:
    explicit Socket(int port)
    {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (_fd >= 0 && ::connect(_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            ::close(_fd);
            _fd = -1;
        }
    }
    ~Socket()
    {
        if (_fd >= 0)
            ::close(_fd);
    }
    Socket(Socket &&other) noexcept : _fd(std::exchange(other._fd, -1)) {}
    Socket &operator=(Socket &&) = delete;

    bool isOpen() const { return _fd >= 0; }
    int fd() const { return _fd; }
    bool send(const std::string &bytes) const
    {
        for (std::size_t sent = 0; sent < bytes.size();) {
            const ssize_t n = ::send(_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }
    // Whatever arrives within `wait`; `closed` tells whether the server ended the connection.
    std::string receive(std::chrono::milliseconds wait, bool *closed = nullptr) const
    {
        std::string bytes;
        const auto deadline = Clock::now() + wait;
        char buffer[4096];
        while (Clock::now() < deadline) {
            pollfd readable{_fd, POLLIN, 0};
            if (::poll(&readable, 1, 20) <= 0)
                continue;
            const ssize_t n = ::recv(_fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                if (closed)
                    *closed = true;
                return bytes;
            }
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        if (closed)
            *closed = false;
        return bytes;
    }

private:
    int _fd = -1;
};

// The statuses of the replies in `bytes`, in order; a trailing partial reply is ignored.
std::vector<int> statusesOf(const std::string &bytes)
{
    std::vector<int> statuses;
    boost::beast::flat_buffer buffer;
    buffer.commit(boost::asio::buffer_copy(buffer.prepare(bytes.size()), boost::asio::buffer(bytes)));
    while (buffer.size() > 0) {
        http::response_parser<http::string_body> parser;
        parser.eager(true);
        boost::beast::error_code error;
        const std::size_t used = parser.put(buffer.data(), error);
        if (error || !parser.is_done())
            break;
        buffer.consume(used);
        statuses.push_back(static_cast<int>(parser.get().result_int()));
    }
    return statuses;
}

// Kilobytes of the process's resident memory: now, or its peak so far.
long memoryKiB(qint64 pid, const char *field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(static_cast<int>(qstrlen(field))).trimmed().split(' ').front().toLong();
    }
    return -1;
}

// Whether an ordinary request is answered 200 rather than left unanswered or dropped. How fast
// is the benchmarks' business: a test here must not hang on the machine's load.
bool ordinaryRequestAnswered(int port) { return httpRequest(port, "GET", "/healthz", {}, {}, 10s).status == 200; }

void raiseDescriptorLimit(rlim_t wanted)
{
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = std::min(std::max(limit.rlim_cur, wanted), limit.rlim_max);
    setrlimit(RLIMIT_NOFILE, &limit);
}

std::string request(const std::string &method, const std::string &path, const std::string &extraHeaders = {})
{
    return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders + "\r\n";
}

// What a hidden request would answer if it were ever parsed: the family's own record.
std::string hiddenMeRequest(const std::string &token)
{
    return request("GET", "/api/v1/me", "Authorization: Bearer " + token + "\r\n");
}

// Runs until `stop`; true when the attacker was answered as it should be.
using Attack = bool (*)(int port, const std::atomic<bool> &stop);

// Four connections streaming one endless head each (16 MiB each unless refused); each is refused 431.
bool headBomb(int port, const std::atomic<bool> &stop)
{
    std::atomic<int> refused = 0;
    std::vector<std::thread> senders;
    for (int i = 0; i < 4; ++i) {
        senders.emplace_back([port, &stop, &refused] {
            const Socket socket(port);
            socket.send("GET /api/v1/cities HTTP/1.1\r\nHost: 127.0.0.1\r\n");
            const std::string chunk = "X-Padding: " + std::string(64 * 1024, 'a') + "\r\n";
            for (int sent = 0; sent < 256 && !stop; ++sent) {
                if (!socket.send(chunk))
                    break;
                pollfd readable{socket.fd(), POLLIN, 0};
                if (::poll(&readable, 1, 1) > 0) {
                    const std::vector<int> statuses = statusesOf(socket.receive(500ms));
                    refused += statuses == std::vector<int>{431} ? 1 : 0;
                    break;
                }
            }
        });
    }
    for (std::thread &sender : senders)
        sender.join();
    return refused == 4;
}

// More connections than the old service had workers, each sending a byte every half second and
// reconnecting as soon as it is cut.
bool reconnectingSlowClients(int port, const std::atomic<bool> &stop)
{
    int cuts = 0;
    const std::string head = "GET /api/v1/cities HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Padding: " + std::string(4000, 'a');
    struct Slow {
        std::unique_ptr<Socket> socket;
        std::size_t at = 0;
    };
    std::vector<Slow> clients(100);
    while (!stop) {
        for (Slow &client : clients) {
            char byte = 0;
            const bool cut = client.socket && ::recv(client.socket->fd(), &byte, 1, MSG_DONTWAIT) == 0;
            cuts += cut ? 1 : 0;
            if (!client.socket || cut || client.at >= head.size()) {
                client.socket = std::make_unique<Socket>(port);
                client.at = 0;
            }
            if (client.socket->isOpen() && client.socket->send(head.substr(client.at, 1)))
                ++client.at;
        }
        std::this_thread::sleep_for(500ms);
    }
    return cuts > 0;
}

// Ten thousand connections that send nothing, all kept open.
bool idleConnections(int port, const std::atomic<bool> &stop)
{
    std::vector<Socket> idle;
    idle.reserve(10000);
    for (int i = 0; i < 10000; ++i)
        idle.emplace_back(port);
    while (!stop)
        std::this_thread::sleep_for(50ms);
    return std::all_of(idle.begin(), idle.end(), [](const Socket &socket) {
        char byte = 0;
        return socket.isOpen() && ::recv(socket.fd(), &byte, 1, MSG_DONTWAIT) < 0 && errno == EAGAIN;
    });
}

const Attack kAttacks[] = {headBomb, reconnectingSlowClients, idleConnections};

} // namespace

class ServerHostileClientsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { raiseDescriptorLimit(10500); }

    // Replies in order, one per request; a request's body is never taken for a request of its own.
    void framing_data()
    {
        QTest::addColumn<QStringList>("parts"); // sent one after the other, 300 ms apart
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<bool>("closed");
        const auto padded = [](std::size_t size) { return "X-Padding: " + std::string(size, 'a') + "\r\n"; };
        const auto withBody = [](const std::string &method, const std::string &extra, const std::string &body) {
            return request(method, "/api/v1/cities", extra + "Content-Length: " + std::to_string(body.size()) + "\r\n") + body;
        };
        const std::string hidden = hiddenMeRequest("TOKEN");
        QTest::newRow("GET body at once") << QStringList{QString::fromStdString(withBody("GET", {}, hidden))}
                                          << QList<int>{400} << true;
        const std::string lateHead = request("GET", "/api/v1/cities", "Content-Length: " + std::to_string(hidden.size()) + "\r\n");
        QTest::newRow("GET body late") << QStringList{QString::fromStdString(lateHead), QString::fromStdString(hidden)}
                                       << QList<int>{400} << true;
        QTest::newRow("HEAD body past byte 4096")
            << QStringList{QString::fromStdString(withBody("HEAD", padded(5000), hidden))} << QList<int>{400} << true;
        QTest::newRow("bytes after a refused body")
            << QStringList{QString::fromStdString(request("POST", "/api/v1/auth/login", "Content-Length: 100000\r\n") + hidden)}
            << QList<int>{413} << true;
        QTest::newRow("bytes after a refused chunked body")
            << QStringList{QString::fromStdString(request("POST", "/api/v1/auth/login", "Transfer-Encoding: chunked\r\n") +
                                                  "5\r\nhello\r\n0\r\n\r\n" + hidden)}
            << QList<int>{413} << true;
        QTest::newRow("three pipelined")
            << QStringList{QString::fromStdString(request("GET", "/healthz") + request("GET", "/api/v1/nowhere") +
                                                  request("GET", "/api/v1/cities"))}
            << QList<int>{200, 404, 401} << false;
        QTest::newRow("Content-Length +23")
            << QStringList{QString::fromStdString(request("POST", "/api/v1/auth/login", "Content-Length: +23\r\n") +
                                                  R"({"phone":"09121234567"})" + hidden)}
            << QList<int>{400} << true;
        QTest::newRow("two Content-Lengths")
            << QStringList{QString::fromStdString(request("POST", "/api/v1/auth/login", "Content-Length: 2\r\nContent-Length: 2\r\n") + "{}")}
            << QList<int>{400} << true;
        QTest::newRow("kept alive without a request cap")
            << QStringList{QString::fromStdString([] {
                   std::string many;
                   for (int i = 0; i < 20; ++i)
                       many += request("GET", "/healthz");
                   return many;
               }())}
            << QList<int>(20, 200) << false;
        QTest::newRow("Connection: close honoured")
            << QStringList{QString::fromStdString(request("GET", "/healthz", "Connection: close\r\n") + hidden)}
            << QList<int>{200} << true;
        QTest::newRow("URL over 8 KiB") << QStringList{QString::fromStdString(request("GET", "/api/v1/" + std::string(9000, 'a')) + hidden)}
                                        << QList<int>{414} << true;
        QTest::newRow("more than 100 fields")
            << QStringList{QString::fromStdString([] {
                   std::string fields;
                   for (int i = 0; i < 101; ++i)
                       fields += "X-Field-" + std::to_string(i) + ": a\r\n";
                   return request("GET", "/healthz", fields);
               }())}
            << QList<int>{431} << true;
    }

    void framing()
    {
        QFETCH(QStringList, parts);
        QFETCH(QList<int>, statuses);
        QFETCH(bool, closed);
        ServerProcess server;
        QVERIFY2(server.start(kServerArguments), qPrintable(server.lastError()));
        ApiSession family(server.port());
        const Json signIn = family.login("09121112233");
        QVERIFY(!signIn.is_null());

        const Socket socket(server.port());
        QVERIFY(socket.isOpen());
        for (QString part : parts) {
            part.replace(QStringLiteral("TOKEN"), QString::fromStdString(*family.token()));
            socket.send(part.toStdString());
            std::this_thread::sleep_for(300ms);
        }
        bool wasClosed = false;
        const std::string replies = socket.receive(3s, &wasClosed);
        const std::vector<int> got = statusesOf(replies);
        QCOMPARE(QList<int>(got.begin(), got.end()), statuses);
        QVERIFY2(replies.find("09121112233") == std::string::npos, "a body was answered as a request");
        QCOMPARE(wasClosed, closed);
        if (closed && statuses.back() != 200)
            QVERIFY(replies.find("Connection: close") != std::string::npos);
        QVERIFY(ordinaryRequestAnswered(server.port()));
    }

    // Past the cap of one address, a new connection is told 503 and closed; the address's
    // connections already open, and other clients, are served.
    void connectionsPastTheCapAreRefused()
    {
        ServerProcess server;
        QVERIFY2(server.start({"--connections-per-address", "4"}), qPrintable(server.lastError()));
        std::vector<Socket> open;
        for (int i = 0; i < 4; ++i)
            open.emplace_back(server.port());
        std::this_thread::sleep_for(200ms); // accepted
        const Socket extra(server.port());
        bool closed = false;
        const std::string refused = extra.receive(2s, &closed);
        QCOMPARE(statusesOf(refused), std::vector<int>{503});
        QVERIFY(closed);
        QVERIFY(refused.find("Retry-After") != std::string::npos);
        open.front().send(request("GET", "/healthz"));
        QCOMPARE(statusesOf(open.front().receive(1s)), std::vector<int>{200});
    }

    // Each stage of a connection has its own deadline, counted from what the client did last.
    void deadlinesPerStage_data()
    {
        QTest::addColumn<QString>("head");
        QTest::addColumn<int>("trickleMs"); // a byte of body this often; 0: nothing more sent
        QTest::addColumn<int>("cutWithinMs");
        QTest::addColumn<QList<int>>("statuses");
        QTest::newRow("idle after a reply") << QString::fromStdString(request("GET", "/healthz")) << 0 << 2500
                                            << QList<int>{200};
        QTest::newRow("body slower than its rate")
            << QString::fromStdString(request("POST", "/api/v1/auth/login",
                                              "Content-Type: application/json\r\nContent-Length: 1000\r\n")) << 200 << 3500
            << QList<int>{};
    }

    void deadlinesPerStage()
    {
        QFETCH(QString, head);
        QFETCH(int, trickleMs);
        QFETCH(int, cutWithinMs);
        QFETCH(QList<int>, statuses);
        ServerProcess server;
        QVERIFY2(server.start({"--request-time", "1", "--idle-time", "1"}), qPrintable(server.lastError()));
        const Socket socket(server.port());
        const auto started = Clock::now();
        socket.send(head.toStdString());
        std::string replies;
        bool closed = false;
        while (!closed && Clock::now() - started < std::chrono::milliseconds(cutWithinMs)) {
            if (trickleMs > 0)
                socket.send("a");
            replies += socket.receive(std::chrono::milliseconds(trickleMs > 0 ? trickleMs : 100), &closed);
        }
        QVERIFY2(closed, "the connection outlived its deadline");
        const std::vector<int> got = statusesOf(replies);
        QCOMPARE(QList<int>(got.begin(), got.end()), statuses);
        QVERIFY(ordinaryRequestAnswered(server.port()));
    }

    // Attacks on memory and on the time others wait: memory stays bounded, and every ordinary
    // request is answered all along.
    void resources_data()
    {
        QTest::addColumn<int>("attack"); // in kAttacks
        QTest::addColumn<int>("maxGrowthKiB");    // of the peak resident memory
        QTest::addColumn<int>("maxKiBPerConnection"); // of resident memory while held; 0: not measured
        QTest::newRow("head bomb") << 0 << 32 * 1024 << 0;
        QTest::newRow("reconnecting slow clients") << 1 << 64 * 1024 << 0;
        QTest::newRow("10,000 idle connections") << 2 << 256 * 1024 << 16;
    }

    void resources()
    {
        QFETCH(int, attack);
        QFETCH(int, maxGrowthKiB);
        QFETCH(int, maxKiBPerConnection);
        ServerProcess server;
        QVERIFY2(server.start(kServerArguments), qPrintable(server.lastError()));
        const int port = server.port();
        QVERIFY(ordinaryRequestAnswered(port)); // warmed up
        const long peakBefore = memoryKiB(server.pid(), "VmHWM:");
        const long residentBefore = memoryKiB(server.pid(), "VmRSS:");

        std::atomic<bool> stop = false;
        bool answeredAsItShould = false;
        std::thread attacker([&] { answeredAsItShould = kAttacks[attack](port, stop); });
        // Ordinary requests while the attack goes on: every one answered.
        int answered = 0;
        long residentDuring = 0;
        for (int i = 0; i < 8; ++i) {
            std::this_thread::sleep_for(500ms);
            answered += ordinaryRequestAnswered(port);
            residentDuring = std::max(residentDuring, memoryKiB(server.pid(), "VmRSS:"));
        }
        stop = true;
        attacker.join();
        const long peakAfter = memoryKiB(server.pid(), "VmHWM:");
        QVERIFY(answeredAsItShould);

        QCOMPARE(answered, 8);
        QVERIFY2(peakAfter - peakBefore <= maxGrowthKiB,
                 qPrintable(QStringLiteral("peak memory grew by %1 KiB").arg(peakAfter - peakBefore)));
        if (maxKiBPerConnection > 0) {
            const long perConnection = (residentDuring - residentBefore) / 10000;
            QVERIFY2(perConnection < maxKiBPerConnection,
                     qPrintable(QStringLiteral("%1 KiB per idle connection").arg(perConnection)));
        }
        QVERIFY(ordinaryRequestAnswered(port));
    }
};

} // namespace nestara::test

QTEST_GUILESS_MAIN(nestara::test::ServerHostileClientsTest)
#include "test_server_hostile_clients.moc"
