#pragma once

// A scripted HTTP/1.1 service on loopback: answers with queued or routed replies (status, headers,
// body, delay, dropped or silent connections) and records every request exactly as it arrived.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>
#include <QUrlQuery>

#include <deque>
#include <map>

class QTcpSocket;

namespace nestara::test {

struct RecordedRequest {
    QByteArray method;
    QString path;          // as sent, e.g. "/api/v1/auth/login"
    QString rawQuery;      // without "?", empty when there was none
    bool hasQuery = false; // a "?" was sent at all
    QList<QPair<QByteArray, QByteArray>> headers; // names lower-cased, in order
    QByteArray body;

    // The path below the service's base path, e.g. "/auth/login".
    QString apiPath() const;
    bool hasHeader(const QByteArray &name) const;
    QByteArray header(const QByteArray &name) const;
    int headerCount(const QByteArray &name) const;
};

struct ScriptedReply {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> extraHeaders;
    int delayMs = 0;     // wait before answering
    bool drop = false;   // close the connection without answering
    bool silent = false; // keep the connection open and never answer

    static ScriptedReply json(int status, const QByteArray &body);
    static ScriptedReply text(int status, const QByteArray &body, const QByteArray &contentType = "text/html");
    static ScriptedReply dropped();
    static ScriptedReply delayed(int delayMs, int status, const QByteArray &jsonBody);
    static ScriptedReply neverAnswers();
};

class FakeService : public QObject {
    Q_OBJECT
public:
    explicit FakeService(QObject *parent = nullptr);
    ~FakeService() override;

    // Listens on 127.0.0.1 at a free port; after stop(), on the same port again.
    bool start();
    // The service goes away: connections are refused and open ones are cut.
    void stop();
    quint16 port() const;
    QString baseUrl() const; // "http://127.0.0.1:<port>/api/v1"

    // Replies for a method and API path (e.g. "GET", "/me"); reused for every matching request.
    void route(const QByteArray &method, const QString &apiPath, const ScriptedReply &reply);
    // One-off replies, used in order before routes.
    void enqueue(const ScriptedReply &reply);
    // The reply when nothing else matches (404 with a JSON detail by default).
    void setFallback(const ScriptedReply &reply);
    // A slow service: every reply waits this long more than its own delay.
    void setExtraDelay(int delayMs) { _extraDelayMs = delayMs; }

    const QList<RecordedRequest> &requests() const { return _requests; }
    int requestCount() const { return int(_requests.size()); }
    const RecordedRequest &lastRequest() const { return _requests.constLast(); }
    void clearRequests() { _requests.clear(); }

    // Spins the event loop until `count` requests have arrived or the time is up.
    bool waitForRequests(int count, int timeoutMs = 5000);
    // Replies written so far (dropped and silent ones not counted).
    int answeredCount() const { return _answered; }

signals:
    void requestReceived();

private:
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const RecordedRequest &request);
    ScriptedReply replyFor(const RecordedRequest &request);

    QTcpServer _server;
    std::map<QTcpSocket *, QByteArray> _buffers;
    std::deque<ScriptedReply> _queue;
    std::map<QPair<QByteArray, QString>, ScriptedReply> _routes;
    ScriptedReply _fallback;
    QList<RecordedRequest> _requests;
    int _extraDelayMs = 0;
    int _answered = 0;
    quint16 _port = 0;
};

} // namespace nestara::test
