/*
 * Turns the command line and a few environment variables into ServerOptions, and throws
 * std::invalid_argument with a readable message at the first thing it cannot accept. parseOptions
 * starts from the defaults, hands a "sessions" command to parseRevoke, and otherwise walks the
 * flags, passing values with a range or a fixed form to small parsers. Rules that involve several
 * options are checked after the walk, because flags may come in any order. databaseConnections
 * answers from the finished options, so it is to be called after parsing.
 */
#include "server/options.h"

#include "server/storage/pg_db.h"

#include <boost/asio/ip/address.hpp>

#include <algorithm>
#include <charconv>
#include <tuple>
#include <cstdlib>
#include <stdexcept>

namespace nestara::server {

// Plain text that nothing ties to the parser: a flag, range or default changed in the code has to
// be changed here by hand too. The stories, reviewers and directory commands are listed although
// parseOptions does not know them, since main hands them over before it parses options.
const char *const kUsage =
    "usage: nestara-server [--listen HOST:PORT] [--db PATH|URL] [--tls-cert FILE --tls-key FILE] [--threads N]\n"
    "                      [--io-threads N]\n"
    "                      [--db-connections N] [--max-connections N] [--connections-per-address N]\n"
    "                      [--request-time SECONDS] [--idle-time SECONDS] [--session-idle DURATION]\n"
    "                      [--session-lifetime DURATION]\n"
    "                      [--sign-ins-per-phone N] [--sign-ins-per-address N]\n"
    "                      [--sign-in-code off|console|sms] [--sms-gateway FILE] [--codes-per-address N]\n"
    "                      [--sign-in-code-host HOST]\n"
    "                      [--active-listings N] [--listings-per-day N] [--pending-stories N]\n"
    "                      [--stories-per-day N] [--plans-per-hour N] [--likes-per-minute N]\n"
    "                      [--feedback-per-plan N] [--console-listen [HOST:]PORT] [--console-idle DURATION]\n"
    "       nestara-server sessions revoke --phone 09XXXXXXXXX [--db PATH|URL]\n"
    "       nestara-server stories pending|approve ID|reject ID [--reason TEXT] [--db PATH|URL]\n"
    "       nestara-server reviewers add|remove NAME [--db PATH|URL]\n"
    "       nestara-server directory import PACKAGE_DIR [--check] [--prune] [--mapping FILE] [--db PATH|URL]\n"
    "       nestara-server directory export DIR [--db PATH|URL]\n"
    "  --listen HOST:PORT  address to serve on (default 127.0.0.1:8787; port 0 picks a free port)\n"
    "  --db PATH           SQLite database, created and seeded on first start\n"
    "                      (default $XDG_DATA_HOME/nestara/nestara.db or ~/.local/share/nestara/nestara.db)\n"
    "  --db URL            postgresql://USER@HOST:PORT/DBNAME: a PostgreSQL database that several\n"
    "                      instances share, migrated and seeded by the first to start\n"
    "                      (NESTARA_DB_URL sets the default database)\n"
    "  --db-connections N  database connections of this process (default: --threads for SQLite, 16 for\n"
    "                      PostgreSQL)\n"
    "  --tls-cert FILE     serve HTTPS with this PEM certificate (needs --tls-key)\n"
    "  --tls-key FILE      private key of the certificate\n"
    "  --threads N         threads that compute replies and wait for the database\n"
    "                      (default: twice the cores, at least 4)\n"
    "  --io-threads N      threads that read and write connections (default: half the cores, 1 to 4)\n"
    "  --request-time S    seconds a client has to send a request's head once it began, and a body's\n"
    "                      grace before it must arrive at 4 KiB/s (default 10)\n"
    "  --idle-time S       seconds a kept-alive connection may wait for its next request (default 30)\n"
    "  --max-connections N         open connections at most (default 16384); more are answered 503\n"
    "  --connections-per-address N open connections of one client address at most (default 1024)\n"
    "  --session-idle D    a session unused this long ends: 90d (default), 12h, 30m or 45s\n"
    "  --session-lifetime D  a session ends this long after its sign-in, however used (default 180d)\n"
    "  --sign-ins-per-phone N    sign-ins allowed per phone number from one address in 15 minutes\n"
    "                            (default 10)\n"
    "  --sign-ins-per-address N  sign-ins allowed per client address in 15 minutes (default 100)\n"
    "  --behind-local-proxy yes  count sign-ins by the last X-Forwarded-For address of loopback peers\n"
    "  --sign-in-code MODE sign-in proves the phone with a one-time code: sms sends it through the\n"
    "                      gateway of --sms-gateway, console prints it on standard output (the default\n"
    "                      on a loopback address only), off lets a phone number alone sign in\n"
    "  --sms-gateway FILE  the SMS gateway's JSON configuration (with --sign-in-code sms)\n"
    "  --codes-per-address N     codes sent to any numbers for one client address in an hour (default 30)\n"
    "  --sign-in-code-host HOST  the host in the message's last line, \"@HOST #CODE\" (default localhost)\n"
    "  Each family's quotas, past which it is answered 429 with Retry-After:\n"
    "  --active-listings N   listings of the last 30 days (default 20)\n"
    "  --listings-per-day N  listings in a day (default 10)\n"
    "  --pending-stories N   stories waiting for review (default 5)\n"
    "  --stories-per-day N   stories sent in a day (default 5)\n"
    "  --plans-per-hour N    plans asked for in an hour (default 30)\n"
    "  --likes-per-minute N  likes in a minute (default 30)\n"
    "  --feedback-per-plan N feedback on one plan in a day (default 10)\n"
    "  --console-listen [HOST:]PORT  serve the review console there (host 127.0.0.1 when left out);\n"
    "                      another computer may reach it only over TLS (--tls-cert and --tls-key)\n"
    "  --console-idle D    a reviewer's console session unused this long ends (default 30m)\n"
    "  sessions revoke     signs a family out everywhere\n"
    "  stories             lists the stories waiting for review, or publishes or rejects one\n"
    "  reviewers           lets a reviewer sign in to the review console, or no longer\n"
    "  directory           loads the centres from an HSDS 3.0 package, or writes them as one\n"
    "                      (nestara-server directory --help tells more)\n"
    "  These commands refuse a database that does not exist.\n";

namespace {

// Accepts a decimal number between min and max, both included, and nothing around it.
// std::from_chars skips no spaces and takes no plus sign, and the comparison of ptr with end
// refuses a rest, so " 10", "+10" and "10x" all fail. A number too large for long comes back as an
// error instead of wrapping. `what` names the value in the message.
long parseNumber(std::string_view text, long min, long max, const std::string &what)
{
    long value = 0;
    const char *end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || ptr != end || value < min || value > max)
        throw std::invalid_argument("invalid " + what + ": " + std::string(text));
    return value;
}

// Reads a whole number with an optional unit letter at its end; without a letter the number counts
// seconds. "90d" gives 90 * 86400 = 7776000 seconds, and "45" gives the same as "45s".
std::chrono::seconds parseDuration(const std::string &text)
{
    if (text.empty())
        throw std::invalid_argument("invalid duration");
    long unit = 1;
    std::string_view number = text;
    switch (text.back()) {
    case 'd': unit = 86400; break;
    case 'h': unit = 3600; break;
    case 'm': unit = 60; break;
    case 's': unit = 1; break;
    // Zero marks that the last character is no unit. It then stays part of the number, so "45" is
    // read whole and "5x" is refused by parseNumber.
    default: unit = 0; break;
    }
    if (unit != 0)
        number.remove_suffix(1);
    else
        unit = 1;
    // The upper bound is 100 years expressed in the chosen unit, 36500 for days, so the
    // multiplication that follows cannot go past 3153600000 seconds. The lower bound refuses "0s",
    // and a lone "d" fails because no digits are left.
    return std::chrono::seconds(parseNumber(number, 1, 100L * 365 * 86400 / unit, "duration") * unit);
}

// Checks the port but takes the host as it stands. Port 0 is let through because it asks for a
// free port, which main learns from listen() and prints.
std::pair<std::string, int> parseAddress(const std::string &host, const std::string &port)
{
    return {host, static_cast<int>(parseNumber(port, 0, 65535, "port"))};
}

// Expects the whole command line, with "sessions" at index 0 already matched by parseOptions. A
// database path not given here stays at the default that the caller has put into `options`.
void parseRevoke(const std::vector<std::string> &arguments, ServerOptions &options)
{
    if (arguments.size() < 2 || arguments[1] != "revoke")
        throw std::invalid_argument("expected: sessions revoke --phone 09XXXXXXXXX");
    options.command = Command::RevokeSessions;
    // Flags and values alternate from index 2 on: in "sessions revoke --phone X --db Y" the flags
    // stand at 2 and 4. A flag given twice keeps its last value.
    for (std::size_t i = 2; i < arguments.size(); i += 2) {
        if (i + 1 >= arguments.size())
            throw std::invalid_argument("missing value after " + arguments[i]);
        if (arguments[i] == "--phone")
            options.revokePhone = arguments[i + 1];
        else if (arguments[i] == "--db")
            options.databasePath = arguments[i + 1];
        else
            throw std::invalid_argument("unknown option " + arguments[i]);
    }
    // Catches both a missing --phone and one with an empty value, before main opens the database.
    if (options.revokePhone.empty())
        throw std::invalid_argument("sessions revoke needs --phone");
}

// The words must match exactly, so "SMS" is refused rather than read as another mode.
SignInCodeMode parseCodeMode(const std::string &value)
{
    if (value == "off")
        return SignInCodeMode::Off;
    if (value == "console")
        return SignInCodeMode::Console;
    if (value == "sms")
        return SignInCodeMode::Sms;
    throw std::invalid_argument("--sign-in-code expects off, console or sms");
}

// A host name of letters, digits, dots and hyphens: it is written into every text message.
std::string parseAppHost(const std::string &value)
{
    // The empty text needs its own test, since all_of is true for it. The ranges are spelled out
    // so that the result does not depend on the locale. A port does not belong here:
    // "localhost:8787" fails at its colon.
    const bool valid = !value.empty() && value.size() <= 253 && std::all_of(value.begin(), value.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    });
    if (!valid)
        throw std::invalid_argument("--sign-in-code-host expects a host name, got " + value);
    return value;
}

// The quota a flag sets; null when it names none.
std::int64_t *quotaOption(const std::string &flag, FamilyQuotas &quotas)
{
    // The table points into the caller's `quotas`, and parseOptions writes the parsed number
    // through the pointer it gets back, so that object must outlive the pointer. A further quota
    // flag needs just a row here and its line in the usage text.
    const std::pair<const char *, std::int64_t *> known[] = {
        {"--active-listings", &quotas.activeListings}, {"--listings-per-day", &quotas.listingsPerDay},
        {"--pending-stories", &quotas.pendingStories}, {"--stories-per-day", &quotas.storiesPerDay},
        {"--plans-per-hour", &quotas.plansPerHour},    {"--likes-per-minute", &quotas.likesPerMinute},
        {"--feedback-per-plan", &quotas.feedbackPerPlan},
    };
    for (const auto &[name, value] : known) {
        if (flag == name)
            return value;
    }
    return nullptr;
}

void checkCodeMode(const ServerOptions &options)
{
    // Anyone who can reach the address could ask for a code that only this terminal would see.
    if (options.signInCode == SignInCodeMode::Console && !isLoopbackHost(options.host))
        throw std::invalid_argument(
            "on " + options.host +
            ", which other computers can reach, sign-in codes cannot go to this terminal: choose --sign-in-code sms "
            "with --sms-gateway FILE, or --sign-in-code off to let a phone number alone sign in");
    // main loads this file before it starts to serve in sms mode, so an empty path is reported
    // here by the name of the missing flag.
    if (options.signInCode == SignInCodeMode::Sms && options.smsGatewayFile.empty())
        throw std::invalid_argument("--sign-in-code sms needs --sms-gateway FILE");
    // main reads the gateway file in sms mode alone. With another mode the file would be ignored
    // without a word, so the combination is refused.
    if (options.signInCode != SignInCodeMode::Sms && !options.smsGatewayFile.empty())
        throw std::invalid_argument("--sms-gateway goes with --sign-in-code sms");
}

} // namespace

bool isLoopbackHost(const std::string &host)
{
    // make_address wants an IPv6 address without the brackets that HOST:PORT puts around it, so
    // "[::1]" becomes "::1" first.
    std::string bare = host;
    if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']')
        bare = bare.substr(1, bare.size() - 2);
    // With an error code, a host that is a name does not throw but falls through to the comparison
    // with "localhost".
    boost::system::error_code error;
    const auto address = boost::asio::ip::make_address(bare, error);
    return error ? bare == "localhost" : address.is_loopback();
}

// The first variable that is set and not empty wins: NESTARA_DB_URL, then XDG_DATA_HOME, then
// HOME, and last the current folder. The first is returned unchanged, while the others are base
// folders: a HOME of /srv/app gives /srv/app/.local/share/nestara/nestara.db.
std::string defaultDatabasePath()
{
    if (const char *url = std::getenv("NESTARA_DB_URL"); url && *url)
        return url;
    const char *dataHome = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (dataHome && *dataHome)
        base = dataHome;
    else if (const char *home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.local/share";
    else
        base = ".";
    return base + "/nestara/nestara.db";
}

std::size_t databaseConnections(const ServerOptions &options)
{
    // PostgreSQL allows 100 connections by default: 16 each leaves room for several instances.
    constexpr std::size_t kPostgresDefault = 16;
    // An explicit --db-connections wins over both defaults. Without it, SQLite gets one connection
    // for each handler thread, so the result follows --threads.
    if (options.databaseConnections)
        return *options.databaseConnections;
    return isPostgresUrl(options.databasePath) ? kPostgresDefault : options.threads;
}

// Takes the arguments without the program name. When a flag is repeated, the later value replaces
// the earlier one.
ServerOptions parseOptions(const std::vector<std::string> &arguments)
{
    ServerOptions options;
    // Set before anything is parsed, so that --db can replace it both here and in parseRevoke.
    options.databasePath = defaultDatabasePath();
    // Returns before the checks at the end, which concern addresses and certificates that a
    // revocation does not use.
    if (!arguments.empty() && arguments.front() == "sessions") {
        parseRevoke(arguments, options);
        return options;
    }
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &flag = arguments[i];
        // Help takes no value, so it has to be handled before the test for a missing one. The walk
        // goes on after it, and a wrong option beside --help is still reported.
        if (flag == "--help" || flag == "-h") {
            options.showHelp = true;
            continue;
        }
        if (i + 1 >= arguments.size())
            throw std::invalid_argument("missing value after " + flag);
        // Steps onto the value here, and the loop's own increment then moves to the next flag.
        const std::string &value = arguments[++i];
        if (flag == "--listen") {
            // The last colon separates the port, so "[::1]:8787" splits into "[::1]" and "8787". A
            // value without a colon, or with nothing before it, is refused.
            const auto colon = value.rfind(':');
            if (colon == std::string::npos || colon == 0)
                throw std::invalid_argument("--listen expects HOST:PORT, got " + value);
            std::tie(options.host, options.port) = parseAddress(value.substr(0, colon), value.substr(colon + 1));
        } else if (flag == "--console-listen") {
            const auto colon = value.rfind(':');
            // The host may be left out here: "9000" means port 9000 on 127.0.0.1. With ":9000" the
            // whole value goes to the port parser, which refuses the colon.
            const bool hasHost = colon != std::string::npos && colon != 0;
            // Setting consoleHost is also what switches the review console on, since main starts
            // it when this optional holds a value.
            std::tie(options.consoleHost, options.consolePort) = parseAddress(
                hasHost ? value.substr(0, colon) : "127.0.0.1", hasHost ? value.substr(colon + 1) : value);
        } else if (flag == "--console-idle") {
            options.consoleIdleLimit = parseDuration(value);
        } else if (flag == "--db") {
            options.databasePath = value;
        } else if (flag == "--tls-cert") {
            options.tlsCertificate = value;
        } else if (flag == "--tls-key") {
            options.tlsKey = value;
        } else if (flag == "--threads") {
            options.threads = static_cast<std::size_t>(parseNumber(value, 1, 1024, "thread count"));
        } else if (flag == "--io-threads") {
            // Stays unset without the flag, and main then derives the count from the number of
            // cores.
            options.ioThreads = static_cast<std::size_t>(parseNumber(value, 1, 64, "thread count"));
        } else if (flag == "--db-connections") {
            options.databaseConnections = static_cast<std::size_t>(parseNumber(value, 1, 1000, "connection count"));
        } else if (flag == "--max-connections") {
            // An upper wish: main lowers it when the system allows the process fewer descriptors.
            options.maxConnections = static_cast<std::size_t>(parseNumber(value, 1, 1'000'000, "connection count"));
        } else if (flag == "--connections-per-address") {
            options.maxConnectionsPerAddress = static_cast<std::size_t>(parseNumber(value, 1, 1'000'000, "connection count"));
        } else if (flag == "--idle-time") {
            options.idleTimeLimit = std::chrono::seconds(parseNumber(value, 1, 3600, "idle time"));
        } else if (flag == "--request-time") {
            // main uses this one value twice, as the time for a request's head and as the grace
            // for its body.
            options.requestTimeLimit = std::chrono::seconds(parseNumber(value, 1, 3600, "request time"));
        } else if (flag == "--session-idle") {
            options.sessionIdleLimit = parseDuration(value);
        } else if (flag == "--session-lifetime") {
            options.sessionLifetime = parseDuration(value);
        } else if (flag == "--sign-ins-per-phone") {
            options.signInLimits.quota.perPhoneAndAddress = static_cast<std::size_t>(parseNumber(value, 1, 1'000'000, "limit"));
        } else if (flag == "--behind-local-proxy") {
            if (value != "yes" && value != "no")
                throw std::invalid_argument("--behind-local-proxy expects yes or no");
            options.signInLimits.behindLocalProxy = value == "yes";
        } else if (flag == "--sign-ins-per-address") {
            options.signInLimits.quota.perAddress = static_cast<std::size_t>(parseNumber(value, 1, 1'000'000, "limit"));
        } else if (std::int64_t *quota = quotaOption(flag, options.familyQuotas)) {
            *quota = parseNumber(value, 1, 1'000'000, "limit");
        } else if (flag == "--sign-in-code") {
            options.signInCode = parseCodeMode(value);
        } else if (flag == "--sms-gateway") {
            options.smsGatewayFile = value;
        } else if (flag == "--codes-per-address") {
            options.signInCodeRules.sendsPerAddress = parseNumber(value, 1, 1'000'000, "limit");
        } else if (flag == "--sign-in-code-host") {
            options.signInCodeHost = parseAppHost(value);
        } else {
            throw std::invalid_argument("unknown option " + flag);
        }
    }
    // Waits for the end of the walk because a later --listen or --sms-gateway can still make the
    // chosen mode right or wrong.
    checkCodeMode(options);
    // A reviewer's password and session cookie must not cross a network in the clear.
    if (options.consoleHost && !isLoopbackHost(*options.consoleHost) && !options.tlsCertificate)
        throw std::invalid_argument("--console-listen on " + *options.consoleHost +
                                    ", which other computers can reach, needs --tls-cert and --tls-key");
    // main reads the key whenever a certificate is set, so one without the other must not get past
    // this point. It also completes the console check above, which looks at the certificate alone.
    if (options.tlsCertificate.has_value() != options.tlsKey.has_value())
        throw std::invalid_argument("--tls-cert and --tls-key go together");
    return options;
}

} // namespace nestara::server
