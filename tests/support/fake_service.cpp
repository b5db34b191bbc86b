/*
 * Accepts loopback sockets, gathers each one's bytes in _buffers until a whole request is there,
 * records it and writes back a reply scripted beforehand. Data runs from onReadyRead through
 * answer, which asks replyFor for the reply and sends it at once or from a timer. Arrivals and
 * delayed sends are driven by Qt signals, so the test must keep the event loop turning. start()
 * has to succeed before port() and baseUrl() name a live server.
 */
#include "tests/support/fake_service.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace nestara::test {

QString RecordedRequest::apiPath() const
{
    static const QString base = QStringLiteral("/api/v1");
    // "/api/v1/me" becomes "/me"; a path outside the base comes back whole.
    return path.startsWith(base) ? path.mid(base.size()) : path;
}

bool RecordedRequest::hasHeader(const QByteArray &name) const { return headerCount(name) > 0; }

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    // Names were lower-cased when recorded, so lowering the asked one makes the match
    // case-insensitive. The first of repeated headers wins.
    const QByteArray lower = name.toLower();
    for (const auto &[n, v] : headers)
        if (n == lower)
            return v;
    // A header sent with an empty value looks the same; hasHeader() tells the two apart.
    return {};
}

int RecordedRequest::headerCount(const QByteArray &name) const
{
    const QByteArray lower = name.toLower();
    int count = 0;
    for (const auto &h : headers)
        count += h.first == lower;
    return count;
}

ScriptedReply ScriptedReply::json(int status, const QByteArray &body)
{
    ScriptedReply r;
    r.status = status;
    r.body = body;
    return r;
}

ScriptedReply ScriptedReply::text(int status, const QByteArray &body, const QByteArray &contentType)
{
    ScriptedReply r;
    r.status = status;
    r.body = body;
    r.contentType = contentType;
    return r;
}

ScriptedReply ScriptedReply::dropped()
{
    ScriptedReply r;
    r.drop = true;
    return r;
}

ScriptedReply ScriptedReply::delayed(int delayMs, int status, const QByteArray &jsonBody)
{
    ScriptedReply r = json(status, jsonBody);
    r.delayMs = delayMs;
    return r;
}

ScriptedReply ScriptedReply::neverAnswers()
{
    ScriptedReply r;
    r.silent = true;
    return r;
}

FakeService::FakeService(QObject *parent) : QObject(parent)
{
    _fallback = ScriptedReply::json(404, R"({"detail": "not scripted"})");
    connect(&_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = _server.nextPendingConnection()) {
            // As a child of the service, the socket is deleted in ~QObject after the connections
            // are cut, so its disconnected handler cannot reach a _buffers already destroyed.
            socket->setParent(this);
            _buffers[socket] = {};
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                _buffers.erase(socket);
                // The socket is still emitting this signal, so it must not be deleted on the spot.
                socket->deleteLater();
            });
        }
    });
}

FakeService::~FakeService() = default;

bool FakeService::start()
{
    // Port 0 lets the system choose. The number kept below is asked for next time, so a baseUrl()
    // handed out before stop() holds after a restart.
    if (!_server.listen(QHostAddress::LocalHost, _port))
        return false;
    _port = _server.serverPort();
    return true;
}

quint16 FakeService::port() const { return _port; }

void FakeService::stop()
{
    _server.close();
    // Kept-alive connections go too, so the next request is refused like the first.
    const auto open = _buffers;
    // abort() emits disconnected at once and that handler erases from _buffers, so the loop walks
    // a copy.
    for (const auto &[socket, buffer] : open)
        socket->abort();
}
QString FakeService::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/api/v1").arg(port()); }

void FakeService::route(const QByteArray &method, const QString &apiPath, const ScriptedReply &reply)
{
    // Replaces an earlier reply for the same pair. The query is no part of the key.
    _routes[{method, apiPath}] = reply;
}

void FakeService::enqueue(const ScriptedReply &reply) { _queue.push_back(reply); }
void FakeService::setFallback(const ScriptedReply &reply) { _fallback = reply; }

bool FakeService::waitForRequests(int count, int timeoutMs)
{
    // Counts from the last clearRequests(), so requests already recorded count too.
    return QTest::qWaitFor([&] { return requestCount() >= count; }, timeoutMs);
}

void FakeService::onReadyRead(QTcpSocket *socket)
{
    QByteArray &buffer = _buffers[socket];
    buffer += socket->readAll();
    for (;;) {
        const int headerEnd = buffer.indexOf("\r\n\r\n");
        // The head is incomplete; its bytes stay buffered for the next readyRead.
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        RecordedRequest request;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        const QByteArray target = requestLine.value(1);
        const int q = target.indexOf('?');
        // "/x?" and "/x" both leave rawQuery empty; this flag keeps them apart. Neither part is
        // percent-decoded.
        request.hasQuery = q >= 0;
        request.path = QString::fromUtf8(q >= 0 ? target.left(q) : target);
        request.rawQuery = q >= 0 ? QString::fromUtf8(target.mid(q + 1)) : QString();
        qsizetype contentLength = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const int colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name == "content-length")
                contentLength = value.toLongLong();
        }
        // The 4 is the blank line's "\r\n\r\n": a head of 80 bytes and a body of 12 need 96.
        // Without Content-Length the body counts as empty.
        const qsizetype total = headerEnd + 4 + contentLength;
        if (buffer.size() < total)
            return;
        request.body = buffer.mid(headerEnd + 4, contentLength);
        buffer.remove(0, total);
        // Recorded before the signal, and the reply is picked after it, so a directly connected
        // slot can read lastRequest() and still script the answer.
        _requests.append(request);
        emit requestReceived();
        answer(socket, request);
    }
}

ScriptedReply FakeService::replyFor(const RecordedRequest &request)
{
    if (!_queue.empty()) {
        // A queued reply goes to whichever request comes next, whatever its method or path.
        ScriptedReply r = _queue.front();
        _queue.pop_front();
        return r;
    }
    const auto it = _routes.find({request.method, request.apiPath()});
    return it != _routes.end() ? it->second : _fallback;
}

void FakeService::answer(QTcpSocket *socket, const RecordedRequest &request)
{
    // Chosen on arrival: a route changed during the delay does not alter this reply.
    const ScriptedReply reply = replyFor(request);
    if (reply.silent)
        return;
    // The client may hang up during the delay and the socket be deleted; the guard is then null
    // and nothing is sent or counted.
    QPointer<QTcpSocket> guard(socket);
    auto send = [this, guard, reply] {
        if (!guard)
            return;
        if (reply.drop) {
            guard->abort();
            return;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\n";
        if (!reply.contentType.isEmpty())
            out += "Content-Type: " + reply.contentType + "\r\n";
        for (const auto &[n, v] : reply.extraHeaders)
            out += n + ": " + v + "\r\n";
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body;
        guard->write(out);
        // Closes only once the written bytes have gone out, unlike the abort() of a dropped reply.
        guard->disconnectFromHost();
        ++_answered;
    };
    // The delays add up: 200 of its own and 50 extra wait 250 ms, for a dropped reply too.
    const int delayMs = reply.delayMs + _extraDelayMs;
    if (delayMs > 0)
        QTimer::singleShot(delayMs, this, send);
    else
        send();
}

} // namespace nestara::test
