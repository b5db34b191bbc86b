/*
 * Answers tile requests over a small part of HTTP, driven entirely by socket signals, so the
 * thread that owns it must run its event loop. Incoming bytes collect in a buffer per connection
 * until a request's header is complete; the request is then recorded and either answered at once
 * or put on the held list. The buffers and the held list both refer to sockets by pointer, so a
 * connection that closes is taken out of both before its socket is deleted. Recorded requests stay
 * over a stop and a restart.
 */
#include "test_map_tile_server.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>

namespace platform::map::test {

// Stored names are already lower-cased, so lowering the argument makes the search ignore case. The
// first match wins, and a missing header gives the same empty result as an empty one.
QByteArray TileRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers)
        if (key == name.toLower())
            return value;
    return {};
}

TileServer::TileServer(QObject *parent) : QObject(parent)
{
    connect(&_server, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the loop takes them until none
        // is left.
        while (QTcpSocket *socket = _server.nextPendingConnection()) {
            _sockets[socket] = {};
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                _sockets.erase(socket);
                // A held request must go with its connection, or setHold(false) would write to a
                // deleted socket.
                std::erase_if(_held, [socket](const auto &held) { return held.first == socket; });
                socket->deleteLater();
            });
        }
    });
}

// With port 0 and no earlier start the system picks a free port. Returns false when the port
// cannot be bound.
bool TileServer::start(quint16 port)
{
    if (port != 0)
        _port = port;
    if (!_server.listen(QHostAddress::LocalHost, _port))
        return false;
    _port = _server.serverPort(); // a restart comes back on the same port
    return true;
}

void TileServer::stop()
{
    _server.close();
    auto sockets = std::move(_sockets);
    _sockets.clear();
    _held.clear();
    for (auto &[socket, buffer] : sockets) {
        // abort() emits disconnected at once; cutting the connections to this object first keeps
        // that handler from running during the loop.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

QString TileServer::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(_port); }

void TileServer::setHold(bool hold)
{
    _hold = hold;
    if (hold)
        return;
    // Taken out of the member first, so the held list is already empty while the answers go out in
    // order of arrival.
    auto held = std::move(_held);
    _held.clear();
    for (auto &[socket, path] : held)
        answer(socket, path);
}

QStringList TileServer::paths() const
{
    QStringList list;
    for (const auto &request : _requests)
        list << request.path;
    return list;
}

// Runs the event loop while waiting. The count covers all requests since the server was created,
// not just new ones.
bool TileServer::waitForRequests(int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return int(_requests.size()) >= count; }, timeoutMs);
}

// The same path gives the same colour within a run, so a test can compute the colour it expects on
// screen. Two paths may still share a hue.
QColor TileServer::colorOf(const QString &path)
{
    const size_t h = qHash(path);
    return QColor::fromHsv(int(h % 360), 120, 200);
}

void TileServer::onReadyRead(QTcpSocket *socket)
{
    auto &buffer = _sockets[socket];
    buffer += socket->readAll();
    // Several requests may share a kept-alive connection; a GET has no body.
    for (qsizetype end; (end = buffer.indexOf("\r\n\r\n")) >= 0;) {
        // Splitting at the line feed leaves a carriage return on each line, which trimmed()
        // removes. An unfinished request stays in the buffer for the next read.
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        buffer.remove(0, end + 4);
        TileRequest request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.path = QString::fromLatin1(first.value(1));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                request.headers.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
        }
        _requests.push_back(request);
        if (_hold)
            _held.emplace_back(socket, request.path);
        else
            answer(socket, request.path);
    }
}

// Blocks in muted land colours (now and then a park) between white streets on a 64-px grid.
void TileServer::decorate(QImage &image, const QString &path)
{
    const size_t h = qHash(path);
    QPainter painter(&image);
    painter.fillRect(image.rect(), h % 7 == 0 ? QColor(0xCD, 0xEB, 0xB0) : QColor(0xF2, 0xEF, 0xE9));
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 16; ++i) {
        // Sixteen blocks in four columns and four rows: block 5 is in column 1, row 1, and starts
        // at (70, 70). Six pixels stay free on each side of its 64-px cell.
        const QRect block((i % 4) * 64 + 6, (i / 4) * 64 + 6, 52, 52);
        painter.fillRect(block, (h >> i) % 5 == 0 ? QColor(0xE0, 0xDF, 0xDF) : QColor(0xEC, 0xE7, 0xDF));
    }
    painter.setPen(QPen(Qt::white, 6));
    // Lines at 0 and 256 lie half outside the image; the neighbouring tile draws the other half.
    for (int p = 0; p <= 256; p += 64) {
        painter.drawLine(p, 0, p, 256);
        painter.drawLine(0, p, 256, p);
    }
    painter.setPen(QPen(QColor(0xF7, 0xFA, 0xBF), 9));
    painter.drawLine(0, 128, 256, 128);
}

void TileServer::answer(QTcpSocket *socket, const QString &path)
{
    static const QRegularExpression tilePath(QStringLiteral("^/(\\d+)/(\\d+)/(\\d+)\\.png$"));
    QByteArray head;
    QByteArray body;
    if (tilePath.match(path).hasMatch()) {
        QImage image(256, 256, QImage::Format_RGB32);
        image.fill(colorOf(path));
        if (_decorated)
            decorate(image, path);
        QBuffer out(&body);
        out.open(QIODevice::WriteOnly);
        image.save(&out, "PNG");
        head = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nCache-Control: max-age=" + QByteArray::number(_maxAge) + "\r\n";
    } else {
        body = "not found";
        head = "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\n";
    }
    // The connection stays open after the answer, so the length is what tells the client where the
    // body ends.
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    socket->write(head + body);
}

} // namespace platform::map::test
