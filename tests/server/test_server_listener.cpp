// The listening socket of the service: replies are sent without Nagle's delay on every connection
// it accepts, the address is reusable at once after a restart, and bursts of connections are queued.

#include "server/http/http_server.h"

#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nestara::test {

namespace {

int option(int socket, int level, int name)
{
    int value = 0;
    socklen_t size = sizeof value;
    return getsockopt(socket, level, name, &value, &size) == 0 ? value : -1;
}

class NoService : public server::HttpService {
public:
    std::optional<server::HttpResponse> screen(const server::HttpRequest &) const override { return std::nullopt; }
    std::optional<server::HttpResponse> answerAtOnce(const server::HttpRequest &) override { return std::nullopt; }
    server::HttpResponse answer(const server::HttpRequest &) override { return {}; }
    server::HttpResponse refusal(int status) const override { return server::HttpResponse{status}; }
    void answered(const server::HttpRequest &, int, std::chrono::microseconds) override {}
};

} // namespace

class ServerListenerTest : public QObject {
    Q_OBJECT

private slots:
    void acceptedConnectionsSendWithoutDelay()
    {
        NoService service;
        server::HttpServer server(service, server::HttpServerSettings{});
        const int port = server.listen("127.0.0.1", 0);
        QVERIFY(port > 0);
        const int listening = server.nativeSocket();
        QVERIFY(option(listening, IPPROTO_TCP, TCP_NODELAY) != 0);
        QVERIFY(option(listening, SOL_SOCKET, SO_REUSEADDR) != 0);

        // A connection accepted on that socket inherits the option.
        const int client = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QCOMPARE(::connect(client, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        const int accepted = ::accept(listening, nullptr, nullptr);
        QVERIFY(accepted >= 0);
        QVERIFY(option(accepted, IPPROTO_TCP, TCP_NODELAY) != 0);
        ::close(accepted);
        ::close(client);
    }
};

} // namespace nestara::test

QTEST_GUILESS_MAIN(nestara::test::ServerListenerTest)
#include "test_server_listener.moc"
