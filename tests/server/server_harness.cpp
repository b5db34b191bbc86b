/*
 * Runs the server binary as a child process on a fresh database and gives tests several ways to
 * talk to it. TestDatabase supplies either a file path in a temporary directory or a newly created
 * PostgreSQL database, and ServerProcess hands that location to the binary and learns the port
 * from its output. ApiSession then sends JSON through httpRequest, carrying the token that login
 * stored, while rawExchange writes plain bytes to a socket. A start must succeed before sessions
 * can use the port.
 */
#include "tests/server/server_harness.h"

#include "tests/server/http_client.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <libpq-fe.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <regex>

namespace nestara::test {

namespace {

constexpr int kStartTimeoutMs = 10000;

// Runs one maintenance statement (our own text) on the cluster; the error, or empty.
QString runOnCluster(const std::string &url, const std::string &sql)
{
    // libpq returns a connection object even when connecting fails, so PQfinish is needed on both
    // paths.
    PGconn *connection = PQconnectdb(url.c_str());
    QString error;
    if (PQstatus(connection) != CONNECTION_OK) {
        error = QString::fromUtf8(PQerrorMessage(connection));
    } else {
        PGresult *result = PQexec(connection, sql.c_str());
        // PGRES_COMMAND_OK means a statement that returns no rows, such as CREATE or DROP; a
        // SELECT would land in this branch even when it succeeds.
        if (PQresultStatus(result) != PGRES_COMMAND_OK)
            error = QString::fromUtf8(PQerrorMessage(connection));
        PQclear(result);
    }
    PQfinish(connection);
    return error;
}

} // namespace

bool testingPostgres()
{
    // A variable that is set but empty counts as not testing PostgreSQL.
    return !qEnvironmentVariableIsEmpty("NESTARA_TEST_PG_STATE");
}

TestDatabase::TestDatabase()
{
    if (!testingPostgres()) {
        _location = _dir.filePath(QStringLiteral("nestara.db"));
        return;
    }
    // The variable names a file, and the file's content is the administrative URL.
    QFile state(qEnvironmentVariable("NESTARA_TEST_PG_STATE"));
    if (!state.open(QIODevice::ReadOnly)) {
        _error = QStringLiteral("no PostgreSQL test cluster: ") + state.fileName() + QStringLiteral(" is missing");
        return;
    }
    _adminUrl = state.readAll().trimmed().toStdString();
    // The random number keeps test processes sharing one cluster apart. The name holds only
    // lower-case letters, digits and underscores, so it needs no quoting in SQL.
    _name = "nestara_test_" + std::to_string(QRandomGenerator::global()->generate64());
    _error = runOnCluster(_adminUrl, "CREATE DATABASE " + _name);
    // Replaces whatever follows the last slash: a URL ending in "/postgres" becomes one ending in
    // "/nestara_test_42". On failure the location stays empty, which launch takes as the sign to
    // report the error.
    if (_error.isEmpty())
        _location = QString::fromStdString(_adminUrl.substr(0, _adminUrl.rfind('/') + 1) + _name);
}

TestDatabase::~TestDatabase()
{
    // FORCE disconnects remaining sessions, which would otherwise make the drop fail. An empty
    // location means no database was created.
    if (isPostgres() && !_location.isEmpty())
        runOnCluster(_adminUrl, "DROP DATABASE IF EXISTS " + _name + " WITH (FORCE)");
}

ServerProcess::ServerProcess() : _database(std::make_unique<TestDatabase>()) {}

ServerProcess::~ServerProcess()
{
    // The destructor's body runs before the members are destroyed, so the server has stopped
    // before its database is removed.
    if (isRunning())
        stop();
}

// A copy takes over only the database path, not the process, so two servers can work on one
// database. The original owns that database and must outlive the copy.
ServerProcess::ServerProcess(const ServerProcess &sharing) : _sharedDatabase(sharing.databasePath()) {}

QString ServerProcess::databasePath() const
{
    return _sharedDatabase.isEmpty() ? _database->location() : _sharedDatabase;
}

bool ServerProcess::start(const QStringList &extraArguments)
{
    // The wait is skipped when launching fails, so the error from launch is kept.
    return launch(extraArguments) && waitUntilListening();
}

bool ServerProcess::launch(const QStringList &extraArguments)
{
    if (databasePath().isEmpty()) {
        _lastError = _database->error();
        return false;
    }
    // A new QProcess per launch lets a stopped server be started again on the same database.
    _process = std::make_unique<QProcess>();
    // Keeps error output out of the text that is searched for the listening line.
    _process->setProcessChannelMode(QProcess::SeparateChannels);
#ifdef Q_OS_LINUX
    // A test that aborts never runs its destructors: its server is stopped with it, not left
    // listening after the suite.
    _process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
    // Without clearing, a restart would match the previous run's listening line and take its old
    // port.
    _output.clear();
    _errorOutput.clear();
    // Port 0 asks for a free port; the real one is read back in waitUntilListening.
    QStringList arguments{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--db"),
                          databasePath()};
    // Tests sign in by phone number alone unless they ask for codes.
    if (!extraArguments.contains(QStringLiteral("--sign-in-code")))
        arguments << QStringLiteral("--sign-in-code") << QStringLiteral("off");
    // A launcher wraps the server: {"tool", "-q"} runs `tool -q <binary> --listen ...`, its first
    // entry being the program.
    if (_launcher.isEmpty())
        _process->start(QStringLiteral(NESTARA_SERVER_BINARY), arguments + extraArguments);
    else
        _process->start(_launcher.front(),
                        _launcher.mid(1) + QStringList{QStringLiteral(NESTARA_SERVER_BINARY)} + arguments + extraArguments);
    // Confirms only that the process began; it may not be accepting connections yet.
    if (!_process->waitForStarted(kStartTimeoutMs)) {
        _lastError = _process->errorString();
        return false;
    }
    return true;
}

bool ServerProcess::waitUntilListening()
{
    // The server prints its address once it listens.
    static const QRegularExpression kListening(QStringLiteral("listening on https?://127\\.0\\.0\\.1:(\\d+)"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        // A false result alone just means 200 ms without output. Only when the process has also
        // stopped running is there nothing left to wait for.
        if (!_process->waitForReadyRead(200) && _process->state() != QProcess::Running)
            break;
        _output += _process->readAllStandardOutput();
        const auto match = kListening.match(QString::fromUtf8(_output));
        if (match.hasMatch()) {
            _port = match.captured(1).toInt();
            return true;
        }
    }
    // The process is not stopped here; if it is still running, the destructor does that.
    _lastError = QStringLiteral("no listening line; stderr: ") + QString::fromUtf8(_process->readAllStandardError());
    return false;
}

QByteArray ServerProcess::standardOutput()
{
    // Reading empties the channel, so the bytes are gathered in _output and repeated calls return
    // everything since launch.
    if (_process)
        _output += _process->readAllStandardOutput();
    return _output;
}

QByteArray ServerProcess::errorOutput()
{
    if (_process)
        _errorOutput += _process->readAllStandardError();
    return _errorOutput;
}

void ServerProcess::terminate()
{
    // Only asks the process to end and returns at once; waitForExit collects the result.
    if (_process)
        _process->terminate();
}

int ServerProcess::stop()
{
    terminate();
    return waitForExit();
}

// Returns the exit code, or -1 when there is no process, it had to be killed after the timeout, or
// it crashed.
int ServerProcess::waitForExit()
{
    if (!_process)
        return -1;
    if (!_process->waitForFinished(kStartTimeoutMs)) {
        _process->kill();
        _process->waitForFinished();
        return -1;
    }
    // Picks up what was written just before the exit, so both outputs are complete afterwards.
    _output += _process->readAllStandardOutput();
    _errorOutput += _process->readAllStandardError();
    return _process->exitStatus() == QProcess::NormalExit ? _process->exitCode() : -1;
}

qint64 ServerProcess::pid() const
{
    return _process ? _process->processId() : 0;
}

bool ServerProcess::isRunning() const
{
    return _process && _process->state() == QProcess::Running;
}

ApiSession::ApiSession(int port, std::optional<std::string> token) : _port(port), _token(std::move(token)) {}

// On failure the result is a null Json and any earlier token stays in use. On success later calls
// send the new token.
Json ApiSession::login(const std::string &phone)
{
    const HttpReply reply = post("/auth/login", Json{{"phone", phone}});
    if (reply.status != 200 || !reply.body.is_object() || !reply.body.contains("access_token"))
        return Json();
    _token = reply.body["access_token"].get<std::string>();
    return reply.body;
}

HttpReply ApiSession::send(const std::string &method, const std::string &path, const std::string &rawBody) const
{
    ClientHeaders headers;
    if (_token)
        headers.emplace_back("Authorization", "Bearer " + *_token);
    const ClientReply result = httpRequest(_port, method, "/api/v1" + path, headers, rawBody);
    HttpReply reply;
    // Status 0 means no reply arrived, so the default HttpReply is returned and nothing is parsed.
    if (result.status == 0)
        return reply;
    reply.status = result.status;
    reply.contentType = result.header("Content-Type");
    reply.headers = result.headers;
    // With exceptions off, an empty or non-JSON body becomes a discarded value instead of
    // throwing, and is_object() is false for it.
    reply.body = Json::parse(result.body, nullptr, false);
    return reply;
}

HttpReply ApiSession::get(const std::string &path) const
{
    return send("GET", path, {});
}

HttpReply ApiSession::post(const std::string &path, const std::optional<Json> &body) const
{
    // No body sends an empty string, for which httpRequest adds no Content-Type; a null Json would
    // be sent as the text "null".
    return send("POST", path, body ? body->dump() : std::string());
}

HttpReply ApiSession::put(const std::string &path, const Json &body) const
{
    return send("PUT", path, body.dump());
}

HttpReply ApiSession::patch(const std::string &path, const Json &body) const
{
    return send("PATCH", path, body.dump());
}

std::string rawExchange(int port, const std::string &request, int timeoutMs)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
        // A refusal may come before the whole request is written; what was sent until then is enough.
        std::size_t sent = 0;
        while (sent < request.size()) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error return; the default
            // SIGPIPE would end the test process. send may take only part of the data, hence the
            // running offset.
            const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += static_cast<std::size_t>(n);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        char buffer[4096];
        // Reads until the peer closes or time runs out, so a connection the server keeps open
        // costs the full timeoutMs. Polling in 100 ms slices lets the deadline be checked during
        // silence.
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd readable{fd, POLLIN, 0};
            if (::poll(&readable, 1, 100) <= 0)
                continue;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            reply.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return reply;
}

int statusOf(const std::string &rawReply)
{
    static const std::regex kStatusLine("^HTTP/1\\.[01] (\\d{3})");
    std::smatch match;
    // "HTTP/1.1 404 Not Found" gives 404; an empty or unrecognised reply gives 0.
    return std::regex_search(rawReply, match, kStatusLine) ? std::stoi(match[1]) : 0;
}

Json sampleProfile(std::optional<int> cityId)
{
    // Both branches are wrapped in Json because the conditional needs one common type; no city
    // becomes an explicit null rather than a missing key.
    return Json{{"city_id", cityId ? Json(*cityId) : Json(nullptr)},
                {"marital_status", "married"},
                {"stage", "pregnancy"},
                {"children_count", 1},
                {"monthly_income", 30000000},
                {"housing_status", "rent"},
                {"monthly_housing_cost", 12000000},
                {"father_employment", "employed"},
                {"mother_employment", "employed"},
                {"has_insurance", true}};
}

bool isPersianText(const std::string &text)
{
    // The range applies to UTF-16 units, so the UTF-8 bytes are decoded first. One character from
    // U+0600 to U+06FF is enough, so mixed text passes and empty text does not.
    const QString decoded = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return std::any_of(decoded.begin(), decoded.end(),
                       [](QChar c) { return c.unicode() >= 0x0600 && c.unicode() <= 0x06FF; });
}

} // namespace nestara::test
