#pragma once

#include "server/api/sign_in_throttle.h"
#include "server/storage/family_quotas.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace nestara::server {

enum class Command {
    Serve,
    RevokeSessions, // ends every session of one phone number, then exits
};

// Where one-time sign-in codes go; Off lets a phone number alone sign in.
enum class SignInCodeMode { Off, Console, Sms };

struct ServerOptions {
    Command command = Command::Serve;
    std::string host = "127.0.0.1";
    int port = 8787; // 0: any free port, printed once bound
    // A SQLite file path, or a postgresql:// address of a database several instances share.
    std::string databasePath;
    // Database connections per process; by default as many as workers for SQLite, and a share of
    // PostgreSQL's connection limit that leaves room for several instances.
    std::optional<std::size_t> databaseConnections;
    std::optional<std::string> tlsCertificate;
    std::optional<std::string> tlsKey;
    // Threads that compute replies (and wait for the database); connections need none of their own.
    // Few: on a small machine more threads only take turns on the same cores.
    std::size_t threads = std::max<std::size_t>(4, 2 * std::thread::hardware_concurrency());
    // Threads that read and write connections; none: as many as cores, at most 4.
    std::optional<std::size_t> ioThreads;
    std::size_t maxBodyBytes = 64 * 1024;
    // From a request's first byte to the end of its head; also a body's grace before its rate counts.
    std::chrono::seconds requestTimeLimit{10};
    // A kept-alive connection waiting longer for its next request is closed.
    std::chrono::seconds idleTimeLimit{30};
    std::size_t maxConnections = 16384;
    std::size_t maxConnectionsPerAddress = 1024;
    // A session unused for this long ends.
    std::chrono::seconds sessionIdleLimit = std::chrono::hours(24 * 90);
    // A session ends this long after its sign-in, however often it is used.
    std::chrono::seconds sessionLifetime = std::chrono::hours(24 * 180);
    SignInLimits signInLimits;
    FamilyQuotas familyQuotas;
    // Console by default on a loopback address only; elsewhere it must be chosen.
    SignInCodeMode signInCode = SignInCodeMode::Console;
    std::string smsGatewayFile; // with SignInCodeMode::Sms
    // The host in the message's last line, by which a phone offers the code to the app.
    std::string signInCodeHost = "localhost";
    SignInCodeRules signInCodeRules;
    // The review console's own listener; none: no console.
    std::optional<std::string> consoleHost;
    int consolePort = 0;
    // A reviewer's console session ends after this long without use.
    std::chrono::seconds consoleIdleLimit = std::chrono::minutes(30);
    std::string revokePhone; // with Command::RevokeSessions
    bool showHelp = false;
};

// Throws std::invalid_argument with a message for the terminal.
ServerOptions parseOptions(const std::vector<std::string> &arguments);

// True for 127.0.0.0/8, ::1 and localhost: addresses no other computer can reach.
bool isLoopbackHost(const std::string &host);

// $NESTARA_DB_URL when set; otherwise $XDG_DATA_HOME/nestara/nestara.db, or
// ~/.local/share/nestara/nestara.db.
std::string defaultDatabasePath();

// How many database connections the process may hold.
std::size_t databaseConnections(const ServerOptions &options);

extern const char *const kUsage;

} // namespace nestara::server
