// nestara-server: the reference REST service of Nestara.

#include "server/api/api.h"
#include "server/api/tokens.h"
#include "server/api/request_log.h"
#include "server/console/console_service.h"
#include "server/console/reviewer_command.h"
#include "server/directory/directory_command.h"
#include "server/http/http_server.h"
#include "server/options.h"
#include "server/seed/seed_catalogue.h"
#include "server/sign_in/console_sender.h"
#include "server/sign_in/sms_gateway_sender.h"
#include "server/storage/open_store.h"
#include "server/storage/pg_db.h"
#include "server/story_review.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

namespace {

using namespace nestara::server;

// Descriptors kept back from connections: the database, its journal, the log.
constexpr rlim_t kReservedDescriptors = 128;

void prepareDatabaseFolder(const std::string &path)
{
    if (isPostgresUrl(path))
        return;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty() || std::filesystem::exists(folder))
        return;
    std::filesystem::create_directories(folder);
    // The database holds the families' data: readable by its owner only.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
}

StoreSettings storeSettings(const ServerOptions &options)
{
    StoreSettings settings{databaseConnections(options), options.sessionIdleLimit};
    settings.sessionLifetime = options.sessionLifetime;
    settings.quotas = options.familyQuotas;
    return settings;
}

// Every connection is a descriptor: take what the system allows, and hold no more connections
// than there are descriptors for.
std::size_t connectionsWithinDescriptorLimit(std::size_t wanted)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return wanted;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur == RLIM_INFINITY)
        return wanted;
    const rlim_t usable = limit.rlim_cur > 2 * kReservedDescriptors ? limit.rlim_cur - kReservedDescriptors : limit.rlim_cur / 2;
    return std::min<std::size_t>(wanted, usable);
}

HttpServerSettings httpSettings(const ServerOptions &options)
{
    HttpServerSettings settings;
    settings.limits.maxBodyBytes = options.maxBodyBytes;
    settings.limits.headTime = options.requestTimeLimit;
    settings.limits.bodyGrace = options.requestTimeLimit;
    settings.limits.idleTime = options.idleTimeLimit;
    settings.limits.maxConnections = connectionsWithinDescriptorLimit(options.maxConnections);
    settings.limits.maxConnectionsPerAddress = options.maxConnectionsPerAddress;
    settings.handlerThreads = options.threads;
    // Half the cores: the others are left to the workers, the database and the proxy in front (on
    // two cores shared with them, one I/O thread answers more than two that take turns with them).
    settings.ioThreads =
        options.ioThreads.value_or(std::clamp<std::size_t>(std::thread::hardware_concurrency() / 2, 1, 4));
    if (options.tlsCertificate)
        settings.tls = TlsFiles{*options.tlsCertificate, *options.tlsKey};
    return settings;
}

int revokeSessions(const ServerOptions &options)
{
    if (!databaseExists(options.databasePath)) {
        std::cerr << "nestara-server sessions: no database at " << options.databasePath << '\n';
        return 1;
    }
    const auto store = openStore(options.databasePath, seed::catalogue(), storeSettings(options));
    std::cout << "revoked " << store->revokeSessions(options.revokePhone) << " sessions of " << options.revokePhone
              << std::endl;
    return 0;
}

// The sender of the chosen mode; none when codes are off.
std::unique_ptr<CodeSender> codeSender(const ServerOptions &options, std::optional<SmsGatewayConfig> gateway,
                                       RequestLog &log)
{
    switch (options.signInCode) {
    case SignInCodeMode::Off:
        return nullptr;
    case SignInCodeMode::Console:
        // The terminal, never the request log on standard error.
        return std::make_unique<ConsoleSender>(std::cout);
    case SignInCodeMode::Sms:
        return std::make_unique<SmsGatewaySender>(std::move(*gateway), options.signInCodeHost, log);
    }
    return nullptr;
}

// Few: each sign-in hashes a password with 64 MiB, and reviewers are few.
constexpr std::size_t kConsoleThreads = 2;

bool listenOn(HttpServer &server, const std::string &host, int wanted, int &bound)
{
    try {
        bound = server.listen(host, wanted);
        return true;
    } catch (const std::exception &error) {
        std::cerr << "nestara-server: cannot listen on " << host << ':' << wanted << ": " << error.what() << '\n';
        return false;
    }
}

int run(const ServerOptions &options, std::optional<SmsGatewayConfig> gateway)
{
    // SIGINT and SIGTERM are taken by one waiting thread, which stops the server; every other
    // thread (I/O and handlers, created later) inherits the blocked mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    prepareDatabaseFolder(options.databasePath);
    const auto store = openStore(options.databasePath, seed::catalogue(), storeSettings(options));

    RequestLog log(std::cerr);
    const std::unique_ptr<CodeSender> sender = codeSender(options, std::move(gateway), log);
    std::optional<SignInCodes> codes;
    if (sender) {
        // One secret for every instance on the database, made by the first to start.
        CodeHasher hasher(store->sharedSecret("sign-in codes", newAccessToken()));
        codes.emplace(*store, *sender, std::move(hasher), options.signInCodeRules);
    }
    Api api(*store, log, options.signInLimits, codes ? &*codes : nullptr);
    HttpServer server(api, httpSettings(options));
    const char *scheme = options.tlsCertificate ? "https" : "http";
    int port = 0;
    if (!listenOn(server, options.host, options.port, port))
        return 1;

    // The review console, on its own listener and a small pool of its own.
    std::unique_ptr<ConsoleService> console;
    std::unique_ptr<HttpServer> consoleServer;
    if (options.consoleHost) {
        console = std::make_unique<ConsoleService>(
            *store, log, ConsoleSettings{options.tlsCertificate.has_value(), {options.consoleIdleLimit}, options.signInLimits});
        HttpServerSettings settings = httpSettings(options);
        settings.handlerThreads = kConsoleThreads;
        settings.ioThreads = 1;
        consoleServer = std::make_unique<HttpServer>(*console, settings);
        int consolePort = 0;
        if (!listenOn(*consoleServer, *options.consoleHost, options.consolePort, consolePort))
            return 1;
        std::cout << "nestara-server review console on " << scheme << "://" << *options.consoleHost << ':' << consolePort
                  << "/" << std::endl;
    }
    // Last: whoever waits for this line finds the console's above it.
    std::cout << "nestara-server listening on " << scheme << "://" << options.host << ':' << port << "/api/v1" << std::endl;

    std::atomic<bool> finished = false;
    std::thread signalWaiter([&] {
        int signalNumber = 0;
        sigwait(&stopSignals, &signalNumber);
        if (!finished) {
            server.stop();
            if (consoleServer)
                consoleServer->stop();
        }
    });
    std::thread consoleRunner;
    if (consoleServer)
        consoleRunner = std::thread([&consoleServer] { consoleServer->run(); });
    server.run(); // returns once stopped and every running request has been answered
    if (consoleRunner.joinable())
        consoleRunner.join();
    finished = true;
    pthread_kill(signalWaiter.native_handle(), SIGTERM);
    signalWaiter.join();
    std::cout << "nestara-server stopped" << std::endl;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && isStoryReviewCommand(argv[1]))
        return runStoryReview(std::vector<std::string>(argv + 2, argv + argc), std::cout, std::cerr);
    if (argc > 1 && isDirectoryCommand(argv[1]))
        return runDirectoryCommand(std::vector<std::string>(argv + 2, argv + argc), std::cout, std::cerr,
                                   isatty(STDERR_FILENO) != 0);
    if (argc > 1 && isReviewerCommand(argv[1]))
        return runReviewerCommand(std::vector<std::string>(argv + 2, argv + argc), std::cin, std::cout, std::cerr);
    ServerOptions options;
    try {
        options = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::invalid_argument &error) {
        std::cerr << "nestara-server: " << error.what() << '\n' << kUsage;
        return 2;
    }
    if (options.showHelp) {
        std::cout << kUsage;
        return 0;
    }
    // A gateway that cannot work is refused before anything starts, as a wrong option is.
    std::optional<SmsGatewayConfig> gateway;
    if (options.command == Command::Serve && options.signInCode == SignInCodeMode::Sms) {
        try {
            gateway = loadGatewayConfig(options.smsGatewayFile);
        } catch (const GatewayConfigError &error) {
            std::cerr << "nestara-server: " << error.what() << '\n';
            return 2;
        }
    }
    try {
        if (options.command == Command::RevokeSessions)
            return revokeSessions(options);
        return run(options, std::move(gateway));
    } catch (const std::exception &error) {
        std::cerr << "nestara-server: " << error.what() << '\n';
        return 1;
    }
}
