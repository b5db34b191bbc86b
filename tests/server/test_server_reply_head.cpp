// The head of a reply as written on the wire: the length of the body (none where the status
// allows no body), its type only when there is one, and Connection only where the version's
// default is not what happens.

#include "server/http/reply_head.h"

#include <QtTest>

namespace nestara::test {

using namespace nestara::server;

class ServerReplyHeadTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the inputs of replyHead and the exact bytes it must return, so the order of
    // the fields counts as much as their values.
    void head_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("keepAlive");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray type = "Content-Type: application/json; charset=utf-8\r\n";
        const QByteArray nosniff = "X-Content-Type-Options: nosniff\r\n"; // on every reply
        QTest::newRow("kept alive") << 200 << QByteArray("{}") << 11 << true
                                    << "HTTP/1.1 200 OK\r\n" + nosniff + type + "ETag: \"x\"\r\nContent-Length: 2\r\n\r\n";
        // HTTP/1.1 keeps a connection open by default and HTTP/1.0 closes it, so this row and the
        // next, where keepAlive goes against the default, are the two that expect a Connection
        // field.
        QTest::newRow("closed after") << 413 << QByteArray("{}") << 11 << false
                                      << "HTTP/1.1 413 Payload Too Large\r\n" + nosniff + type +
                                             "ETag: \"x\"\r\nContent-Length: 2\r\nConnection: close\r\n\r\n";
        QTest::newRow("HTTP/1.0 kept alive") << 200 << QByteArray("{}") << 10 << true
                                             << "HTTP/1.0 200 OK\r\n" + nosniff + type +
                                                    "ETag: \"x\"\r\nContent-Length: 2\r\nConnection: keep-alive\r\n\r\n";
        QTest::newRow("HTTP/1.0 closed") << 200 << QByteArray("{}") << 10 << false
                                         << "HTTP/1.0 200 OK\r\n" + nosniff + type + "ETag: \"x\"\r\nContent-Length: 2\r\n\r\n";
        // An empty 200 still states Content-Length: 0, so that a client on a kept connection knows
        // the reply has ended; only the type is dropped.
        QTest::newRow("empty body") << 200 << QByteArray() << 11 << true
                                    << QByteArray("HTTP/1.1 200 OK\r\n") + nosniff + "ETag: \"x\"\r\nContent-Length: 0\r\n\r\n";
        // With 304, and with 204 below, even the zero length is left out, while the ETag stays.
        QTest::newRow("not modified") << 304 << QByteArray() << 11 << true
                                      << QByteArray("HTTP/1.1 304 Not Modified\r\n") + nosniff + "ETag: \"x\"\r\n\r\n";
        QTest::newRow("no content") << 204 << QByteArray() << 11 << true
                                    << QByteArray("HTTP/1.1 204 No Content\r\n") + nosniff + "ETag: \"x\"\r\n\r\n";
    }

    void head()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, version);
        QFETCH(bool, keepAlive);
        QFETCH(QByteArray, expected);
        // ETag is the one header handed in; nosniff, the type, the length and Connection have to
        // come from replyHead itself.
        HttpResponse response{status, {{"ETag", "\"x\""}}, body.toStdString()};
        QCOMPARE(QByteArray::fromStdString(replyHead(response, static_cast<unsigned>(version), keepAlive)), expected);
        // Of the statuses in the table, 200 and 413 allow a body, even an empty one, and 204 and
        // 304 do not.
        QCOMPARE(statusAllowsBody(status), status != 204 && status != 304);
    }
};

} // namespace nestara::test

QTEST_GUILESS_MAIN(nestara::test::ServerReplyHeadTest)
#include "test_server_reply_head.moc"
