#pragma once

// Runs the real nestara-server on a free loopback port over a throwaway database, and talks to it
// the way the client does. The database is a SQLite file, or, when NESTARA_TEST_PG_STATE names the
// state file of a test cluster (tests/server/pg_cluster.sh), a new PostgreSQL database in it.

#include <nlohmann/json.hpp>

#include <QProcess>
#include <QStringList>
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
    std::vector<std::pair<std::string, std::string>> headers;
};

// A database of its own for each test server, dropped at the end.
class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    // What --db gets: a file path or a postgresql:// address; empty when the database could not be made.
    const QString &location() const { return _location; }
    const QString &error() const { return _error; }
    bool isPostgres() const { return !_adminUrl.empty(); }

private:
    QTemporaryDir _dir;
    std::string _adminUrl; // the cluster's maintenance database
    std::string _name;
    QString _location;
    QString _error;
};

// True when the tests run against PostgreSQL.
bool testingPostgres();

class ServerProcess {
public:
    ServerProcess();
    // A second server on the database of `sharing`, which must outlive it.
    explicit ServerProcess(const ServerProcess &sharing);
    ~ServerProcess();
    ServerProcess &operator=(const ServerProcess &) = delete;

    // Starts the server on the same database with these extra options; false (with the reason in
    // lastError) on failure. Unless they name --sign-in-code, a phone number alone signs in.
    bool start(const QStringList &extraArguments = {});
    // Starts the server as the last arguments of this command (a wrapper that prepares its world
    // and then runs it in the same process), for the next start().
    void runThrough(QStringList launcher) { _launcher = std::move(launcher); }
    // start() in two steps, so several servers can start at the same moment.
    bool launch(const QStringList &extraArguments = {});
    bool waitUntilListening();
    // SIGTERM, then waits; returns the exit code (-1 when it did not stop in time).
    int stop();
    bool isRunning() const;

    int port() const { return _port; }
    // The server's process id, 0 when it is not running.
    qint64 pid() const;
    // The client's base address of this server, e.g. "http://127.0.0.1:<port>/api/v1".
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/api/v1").arg(_port); }
    const QString &lastError() const { return _lastError; }
    QString databasePath() const;
    QByteArray output() const { return _output; }
    // Everything written to standard output so far.
    QByteArray standardOutput();
    // Everything written to standard error so far.
    QByteArray errorOutput();
    // Sends SIGTERM without waiting.
    void terminate();
    // Waits for the exit; the exit code, or -1 when it did not stop in time.
    int waitForExit();

private:
    std::unique_ptr<TestDatabase> _database;
    QString _sharedDatabase;
    std::unique_ptr<QProcess> _process;
    QStringList _launcher;
    int _port = 0;
    QString _lastError;
    QByteArray _output;
    QByteArray _errorOutput;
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

// Writes `request` as it is on a new connection and returns everything the server sent back before
// it closed the connection or `timeoutMs` passed.
std::string rawExchange(int port, const std::string &request, int timeoutMs = 10000);
// The status code of a raw HTTP reply, 0 when there is none.
int statusOf(const std::string &rawReply);

// A profile every test can store.
Json sampleProfile(std::optional<int> cityId = 1);

// True when the text contains Persian letters.
bool isPersianText(const std::string &text);

} // namespace nestara::test
