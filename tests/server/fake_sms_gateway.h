#pragma once

// An SMS gateway inside the test process, on a free loopback port: it records every request and
// answers as it is told, in turn (an error, a stall past the service's timeout, a body that
// reports failure), then with its usual answer.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nestara::test {

struct ReceivedRequest {
    std::string method;
    std::string target;
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
};

struct FakeAnswer {
    int status = 200;
    std::string body = R"({"return":{"status":200,"message":"ok"}})";
    std::chrono::milliseconds delay{0};
    std::string retryAfter; // sent as Retry-After when not empty
};

class FakeSmsGateway {
public:
    FakeSmsGateway();
    ~FakeSmsGateway();
    FakeSmsGateway(const FakeSmsGateway &) = delete;
    FakeSmsGateway &operator=(const FakeSmsGateway &) = delete;

    int port() const { return _port; }
    // Answers for the next requests, in order; after them the usual answer.
    void answerNext(std::vector<FakeAnswer> answers);
    std::vector<ReceivedRequest> requests() const;
    // The code in the message of the last request (found after "#" in its decoded body), or empty.
    std::string lastCode() const;

private:
    struct Server;
    FakeAnswer nextAnswer(ReceivedRequest request);

    mutable std::mutex _mutex;
    std::deque<FakeAnswer> _queued;
    std::vector<ReceivedRequest> _requests;
    std::unique_ptr<Server> _server;
    int _port = 0;
    std::thread _thread;
};

// Writes `text` to `path` with these permissions; returns the path.
QString writeFile(const QString &path, const QByteArray &text, QFile::Permissions mode);

// A gateway configuration in `dir` naming `keyFile`, with short waits so failures are quick.
QString gatewayConfig(const QTemporaryDir &dir, const QString &name, const QByteArray &shape, const QString &keyFile);
// The two common shapes of a gateway at `port`: a form with the key in the path, and JSON with the
// key in an X-API-KEY header.
QByteArray formShape(int port);
QByteArray jsonShape(int port);

// %XX and + decoded, as a form body is.
std::string formDecoded(const std::string &text);

} // namespace nestara::test
