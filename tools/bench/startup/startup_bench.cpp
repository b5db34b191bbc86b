// Start-up cost of the nestara program against the least Qt Widgets program showing a line in the
// same font, measured in the same run: process start to the first painted frame of /home (signed
// in, data from a local reference service) and peak memory, each as the median of several starts.
// Both programs run unchanged; a plugin Qt loads into them ends each at that frame. Run on a
// Release build:
//   nestara-bench-startup --server build/release/server/nestara-server [--runs N] [--page CLASS]

#include "app/core/storage/preferences_store.h"
#include "app/core/storage/token_storage.h"
#include "app/startup.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <qcoro/qcorotask.h>

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

extern char **environ;

namespace {

struct Start {
    double firstFrameMs = 0;
    double peakMemoryMb = 0;
};

double nowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// One start of a program that ends at its first frame; the child's own peak resident set comes
// from wait4, so the benchmark's memory is not counted. A program that shows nothing within a
// minute is a failure, not a hang.
Start measure(const std::vector<std::string> &command, const std::vector<std::string> &environment)
{
    std::vector<char *> argv;
    for (const std::string &a : command)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (const std::string &e : environment)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);

    sigset_t childEnded;
    sigemptyset(&childEnded);
    sigaddset(&childEnded, SIGCHLD);
    sigprocmask(SIG_BLOCK, &childEnded, nullptr);

    const double started = nowMs();
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        throw std::runtime_error("cannot start " + command[0]);
    const timespec limit{60, 0};
    if (sigtimedwait(&childEnded, nullptr, &limit) < 0)
        kill(child, SIGKILL);
    int status = 0;
    rusage usage{};
    const pid_t ended = wait4(child, &status, 0, &usage);
    const double elapsed = nowMs() - started;
    if (ended != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(command[0] + " did not reach its first frame");
    return {elapsed, static_cast<double>(usage.ru_maxrss) / 1024.0};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The reference service on a free port with a throwaway database.
class Service {
public:
    Service(const QString &binary, const QString &database)
    {
        _process.setStandardErrorFile(QProcess::nullDevice());
        _process.start(binary, {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--db"), database,
                                 QStringLiteral("--sign-in-code"), QStringLiteral("off")});
        static const QRegularExpression address(QStringLiteral("listening on (\\S+)"));
        while (_process.waitForReadyRead(10'000)) {
            const auto match = address.match(QString::fromUtf8(_process.readLine()));
            if (match.hasMatch()) {
                _baseUrl = match.captured(1);
                return;
            }
        }
        throw std::runtime_error("the reference service did not start");
    }
    ~Service()
    {
        _process.terminate();
        _process.waitForFinished(5'000);
    }
    const QString &baseUrl() const { return _baseUrl; }

    QJsonObject call(const QByteArray &verb, const QString &path, const QJsonObject &body, const QString &token = {})
    {
        QNetworkRequest request(QUrl(_baseUrl + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        QNetworkReply *reply = _network.sendCustomRequest(request, verb, QJsonDocument(body).toJson());
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError)
            throw std::runtime_error((verb + ' ' + path + ": " + reply->errorString()).toStdString());
        return QJsonDocument::fromJson(reply->readAll()).object();
    }

private:
    QProcess _process;
    QNetworkAccessManager _network;
    QString _baseUrl;
};

// A family with a name and a profile, so /home shows what a returning family sees.
QString signedInFamily(Service &service)
{
    const QString token =
        service.call("POST", QStringLiteral("/auth/login"), {{"phone", "09120000001"}})[QStringLiteral("access_token")].toString();
    service.call("PATCH", QStringLiteral("/me"), {{"name", QStringLiteral("مریم")}}, token);
    service.call("PUT", QStringLiteral("/me/family"),
                 {{"city_id", 1}, {"marital_status", "married"}, {"stage", "pregnancy"}, {"children_count", 1},
                  {"monthly_income", 32000000}, {"housing_status", "rent"}, {"monthly_housing_cost", 12000000},
                  {"father_employment", "employed"}, {"mother_employment", "employed"}, {"has_insurance", true}},
                 token);
    return token;
}

// The token goes where the program looks for its preferences under the benchmark's own
// configuration folder. With no session bus there is no credential store, so the program reads it
// from that file, as on a computer without one.
void storeToken(const QString &configHome, const QString &token)
{
    qputenv("XDG_CONFIG_HOME", configHome.toLocal8Bit());
    nestara::setApplicationIdentity();
    nestara::PreferencesStore::Options options;
    options.filePath = nestara::PreferencesStore::defaultFilePath();
    options.secretKeys = {nestara::kAccessTokenKey};
    const auto store = QCoro::waitFor(nestara::PreferencesStore::open(std::move(options)));
    QCoro::waitFor(store->setString(nestara::kAccessTokenKey, token));
}

bool startsWithAny(const std::string &entry, std::initializer_list<const char *> prefixes)
{
    return std::any_of(prefixes.begin(), prefixes.end(), [&entry](const char *p) { return entry.rfind(p, 0) == 0; });
}

// Offscreen, in folders of the benchmark's own, and cut off from the session bus: the benchmark's
// token must never reach the credential store of the person running it.
std::vector<std::string> probeEnvironment(const QString &baseUrl, const QString &home, const QString &pageClass)
{
    std::vector<std::string> environment;
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        if (!startsWithAny(entry, {"QT_", "NESTARA_", "XDG_", "DBUS_", "DISPLAY=", "WAYLAND_DISPLAY="}))
            environment.push_back(entry);
    }
    environment.push_back("QT_QPA_PLATFORM=offscreen");
    environment.push_back("QT_PLUGIN_PATH=" FIRST_FRAME_PLUGIN_PATH);
    environment.push_back("QT_QPA_GENERIC_PLUGINS=nestarafirstframe:" + pageClass.toStdString());
    environment.push_back("DBUS_SESSION_BUS_ADDRESS=disabled:");
    environment.push_back("NESTARA_SYSTEM_DARK=0");
    environment.push_back("NESTARA_API_BASE_URL=" + baseUrl.toStdString());
    environment.push_back("XDG_CONFIG_HOME=" + home.toStdString() + "/config");
    environment.push_back("XDG_CACHE_HOME=" + home.toStdString() + "/cache");
    environment.push_back("XDG_DATA_HOME=" + home.toStdString() + "/data");
    environment.push_back("XDG_RUNTIME_DIR=" + home.toStdString());
    return environment;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption serverOption(QStringLiteral("server"), QStringLiteral("nestara-server binary."),
                                          QStringLiteral("PATH"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Starts of each program (default 9)."),
                                        QStringLiteral("N"), QStringLiteral("9"));
    const QCommandLineOption pageOption(QStringLiteral("page"), QStringLiteral("Page class that ends a start."),
                                        QStringLiteral("CLASS"), QStringLiteral("nestara::HomePage"));
    parser.addOptions({serverOption, runsOption, pageOption});
    parser.addHelpOption();
    parser.process(application);
    const int runs = std::clamp(parser.value(runsOption).toInt(), 1, 100);
    const QString here = QCoreApplication::applicationDirPath();
    const QString pageClass = parser.value(pageOption);

    try {
        QTemporaryDir scratch;
        Service service(parser.value(serverOption), scratch.filePath(QStringLiteral("nestara.db")));
        storeToken(scratch.filePath(QStringLiteral("config")), signedInFamily(service));

        const std::vector<std::string> app = {NESTARA_PROGRAM};
        const std::vector<std::string> minimal = {(here + QStringLiteral("/nestara-bench-startup-minimal")).toStdString()};
        const auto appEnvironment = probeEnvironment(service.baseUrl(), scratch.path(), pageClass);
        const auto minimalEnvironment = probeEnvironment(service.baseUrl(), scratch.path(), QStringLiteral("QLabel"));

        // One untimed start of each fills the page cache, as on any second start of the day.
        measure(app, appEnvironment);
        measure(minimal, minimalEnvironment);
        std::vector<double> appMs, appMb, minimalMs, minimalMb;
        for (int i = 0; i < runs; ++i) {
            const Start a = measure(app, appEnvironment);
            const Start m = measure(minimal, minimalEnvironment);
            appMs.push_back(a.firstFrameMs);
            appMb.push_back(a.peakMemoryMb);
            minimalMs.push_back(m.firstFrameMs);
            minimalMb.push_back(m.peakMemoryMb);
        }

        QTextStream out(stdout);
        out << "median of " << runs << " starts (offscreen)\n";
        out << QStringLiteral("first frame  nestara /home %1 ms   minimal %2 ms   ratio %3 (target <= 1.5)\n")
                   .arg(median(appMs), 0, 'f', 1).arg(median(minimalMs), 0, 'f', 1)
                   .arg(median(appMs) / median(minimalMs), 0, 'f', 2);
        out << QStringLiteral("peak memory  nestara /home %1 MB   minimal %2 MB   ratio %3 (target <= 1.3)\n")
                   .arg(median(appMb), 0, 'f', 1).arg(median(minimalMb), 0, 'f', 1)
                   .arg(median(appMb) / median(minimalMb), 0, 'f', 2);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "nestara-bench-startup: %s\n", error.what());
        return 1;
    }
    return 0;
}
