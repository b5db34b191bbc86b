// nestara-server: the reference REST service of Nestara.

#include "server/api/api.h"
#include "server/api/connection_watchdog.h"
#include "server/api/http_policy.h"
#include "server/api/listener.h"
#include "server/api/request_log.h"
#include "server/options.h"
#include "server/seed/seed_catalogue.h"
#include "server/storage/open_store.h"
#include "server/storage/pg_db.h"
#include "server/story_review.h"

#include <httplib.h>

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <filesystem>
#include <iostream>
#include <memory>
#include <thread>

namespace {

using namespace nestara::server;

std::unique_ptr<httplib::Server> makeHttpServer(const ServerOptions &options)
{
    if (options.tlsCertificate)
        return std::make_unique<httplib::SSLServer>(options.tlsCertificate->c_str(), options.tlsKey->c_str());
    return std::make_unique<httplib::Server>();
}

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
    return StoreSettings{databaseConnections(options), options.sessionIdleLimit};
}

int revokeSessions(const ServerOptions &options)
{
    const auto store = openStore(options.databasePath, seed::catalogue(), storeSettings(options));
    std::cout << "revoked " << store->revokeSessions(options.revokePhone) << " sessions of " << options.revokePhone
              << std::endl;
    return 0;
}

int run(const ServerOptions &options)
{
    // SIGINT and SIGTERM are taken by one waiting thread, which stops the server; every other
    // thread (the pool included, created later) inherits the blocked mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    prepareDatabaseFolder(options.databasePath);
    const auto store = openStore(options.databasePath, seed::catalogue(), storeSettings(options));

    const std::unique_ptr<httplib::Server> server = makeHttpServer(options);
    if (!server->is_valid()) {
        std::cerr << "nestara-server: cannot load the TLS certificate or key\n";
        return 1;
    }
    const std::size_t threads = options.threads;
    // cpp-httplib takes ownership of the queue it is given.
    server->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server->set_payload_max_length(options.maxBodyBytes);
    server->set_read_timeout(10);
    server->set_write_timeout(10);
    // Shorter than the request time, so an idle kept-alive client is let go before it is cut.
    server->set_keep_alive_timeout(std::min<time_t>(5, options.requestTimeLimit.count()));
    Listener listener(*server);
    const int port = listener.bind(options.host, options.port);
    if (port < 0) {
        std::cerr << "nestara-server: cannot listen on " << options.host << ':' << options.port << '\n';
        return 1;
    }

    RequestLog log(std::cerr);
    ConnectionWatchdog watchdog(port, options.requestTimeLimit);
    installHttpPolicy(*server, log, &watchdog);
    const Api api(*server, *store, log, &watchdog, options.signInLimits);
    std::cout << "nestara-server listening on " << (options.tlsCertificate ? "https" : "http") << "://" << options.host
              << ':' << port << "/api/v1" << std::endl;

    std::atomic<bool> finished = false;
    std::thread signalWaiter([&] {
        int signalNumber = 0;
        sigwait(&stopSignals, &signalNumber);
        if (!finished)
            server->stop();
    });
    server->listen_after_bind(); // returns once stopped and every running request has been answered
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
    try {
        if (options.command == Command::RevokeSessions)
            return revokeSessions(options);
        return run(options);
    } catch (const std::exception &error) {
        std::cerr << "nestara-server: " << error.what() << '\n';
        return 1;
    }
}
