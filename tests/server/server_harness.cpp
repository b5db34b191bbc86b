#include "tests/server/server_harness.h"

#include <httplib.h>

#include <QRegularExpression>

#include <chrono>

namespace nestara::test {

namespace {

constexpr int kStartTimeoutMs = 10000;

} // namespace

ServerProcess::ServerProcess() = default;

ServerProcess::~ServerProcess()
{
    if (isRunning())
        stop();
}

bool ServerProcess::start()
{
    _process = std::make_unique<QProcess>();
    _process->setProcessChannelMode(QProcess::SeparateChannels);
    _output.clear();
    _process->start(QStringLiteral(NESTARA_SERVER_BINARY),
                    {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--db"), databasePath()});
    if (!_process->waitForStarted(kStartTimeoutMs)) {
        _lastError = _process->errorString();
        return false;
    }
    // The server prints its address once it listens.
    static const QRegularExpression kListening(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!_process->waitForReadyRead(200) && _process->state() != QProcess::Running)
            break;
        _output += _process->readAllStandardOutput();
        const auto match = kListening.match(QString::fromUtf8(_output));
        if (match.hasMatch()) {
            _port = match.captured(1).toInt();
            return true;
        }
    }
    _lastError = QStringLiteral("no listening line; stderr: ") + QString::fromUtf8(_process->readAllStandardError());
    return false;
}

int ServerProcess::stop()
{
    if (!_process)
        return -1;
    _process->terminate();
    if (!_process->waitForFinished(kStartTimeoutMs)) {
        _process->kill();
        _process->waitForFinished();
        return -1;
    }
    _output += _process->readAllStandardOutput();
    return _process->exitStatus() == QProcess::NormalExit ? _process->exitCode() : -1;
}

bool ServerProcess::isRunning() const
{
    return _process && _process->state() == QProcess::Running;
}

ApiSession::ApiSession(int port, std::optional<std::string> token) : _port(port), _token(std::move(token)) {}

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
    httplib::Client client("127.0.0.1", _port);
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    httplib::Headers headers;
    if (_token)
        headers.emplace("Authorization", "Bearer " + *_token);
    httplib::Request request;
    request.method = method;
    request.path = "/api/v1" + path;
    request.headers = headers;
    if (!rawBody.empty()) {
        request.body = rawBody;
        request.set_header("Content-Type", "application/json");
    }
    const httplib::Result result = client.send(request);
    HttpReply reply;
    if (!result)
        return reply;
    reply.status = result->status;
    reply.contentType = result->get_header_value("Content-Type");
    reply.body = Json::parse(result->body, nullptr, false);
    return reply;
}

HttpReply ApiSession::get(const std::string &path) const
{
    return send("GET", path, {});
}

HttpReply ApiSession::post(const std::string &path, const std::optional<Json> &body) const
{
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

Json sampleProfile(std::optional<int> cityId)
{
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
    const QString decoded = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return std::any_of(decoded.begin(), decoded.end(),
                       [](QChar c) { return c.unicode() >= 0x0600 && c.unicode() <= 0x06FF; });
}

} // namespace nestara::test
