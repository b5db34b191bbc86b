#pragma once

// A tile server on loopback for map tests: answers GET /{z}/{x}/{y}.png with a generated PNG (a
// colour per tile), records every request, and can hold replies or stop answering altogether.

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPair>
#include <QString>
#include <QTcpServer>

#include <map>
#include <vector>

class QTcpSocket;

namespace platform::map::test {

struct TileRequest {
    QString path;
    QList<QPair<QByteArray, QByteArray>> headers; // names lower-cased

    QByteArray header(const QByteArray &name) const;
};

class TileServer : public QObject {
    Q_OBJECT
public:
    explicit TileServer(QObject *parent = nullptr);
    ~TileServer() override { stop(); }

    bool start(quint16 port = 0); // 127.0.0.1; 0: a free port (or the last one, on a restart)
    void stop();           // closes the port and every open connection
    QString baseUrl() const;

    // While held, requests are recorded but not answered; release() answers them.
    void setHold(bool hold);
    void setMaxAge(int seconds) { _maxAge = seconds; }
    // Street-like tiles for pictures instead of one flat colour per tile.
    void setDecorated(bool decorated) { _decorated = decorated; }

    const std::vector<TileRequest> &requests() const { return _requests; }
    QStringList paths() const;
    int openConnections() const { return int(_sockets.size()); }
    bool waitForRequests(int count, int timeoutMs = 5000);

    static QColor colorOf(const QString &path);

private:
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const QString &path);
    static void decorate(QImage &image, const QString &path);

    QTcpServer _server;
    quint16 _port = 0;
    std::map<QTcpSocket *, QByteArray> _sockets;
    std::vector<QPair<QTcpSocket *, QString>> _held;
    std::vector<TileRequest> _requests;
    bool _hold = false;
    int _maxAge = 3600;
    bool _decorated = false;
};

} // namespace platform::map::test
