#pragma once

// Runs the real nestara-server on a free loopback port over a throwaway database, and talks to it
// the way the client does.

#include <nlohmann/json.hpp>

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <string>

namespace nestara::test {

using Json = nlohmann::ordered_json;

struct HttpReply {
    int status = 0; // 0 when no reply came
    Json body;      // discarded when the body is not JSON
    std::string contentType;
};

class ServerProcess {
public:
    ServerProcess();
    ~ServerProcess();

    // Starts the server on the same database; false (with the reason in lastError) on failure.
    bool start();
    // SIGTERM, then waits; returns the exit code (-1 when it did not stop in time).
    int stop();
    bool isRunning() const;

    int port() const { return _port; }
    const QString &lastError() const { return _lastError; }
    QString databasePath() const { return _dir.filePath("nestara.db"); }
    QByteArray output() const { return _output; }

private:
    QTemporaryDir _dir;
    std::unique_ptr<QProcess> _process;
    int _port = 0;
    QString _lastError;
    QByteArray _output;
};

class ApiSession {
public:
    explicit ApiSession(int port, std::optional<std::string> token = std::nullopt);

    // Signs in (creating the user when new) and keeps the token for later calls.
    Json login(const std::string &phone);
    const std::optional<std::string> &token() const { return _token; }
    void setToken(std::optional<std::string> token) { _token = std::move(token); }

    HttpReply get(const std::string &path) const;
    HttpReply post(const std::string &path, const std::optional<Json> &body = std::nullopt) const;
    HttpReply put(const std::string &path, const Json &body) const;
    HttpReply patch(const std::string &path, const Json &body) const;
    // Any method with a raw body, for what a client of ours would never send.
    HttpReply send(const std::string &method, const std::string &path, const std::string &rawBody) const;

private:
    int _port;
    std::optional<std::string> _token;
};

// A profile every test can store.
Json sampleProfile(std::optional<int> cityId = 1);

// True when the text contains Persian letters.
bool isPersianText(const std::string &text);

} // namespace nestara::test
