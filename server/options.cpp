#include "server/options.h"

#include <charconv>
#include <cstdlib>
#include <stdexcept>

namespace nestara::server {

const char *const kUsage =
    "usage: nestara-server [--listen HOST:PORT] [--db PATH] [--tls-cert FILE --tls-key FILE] [--threads N]\n"
    "  --listen HOST:PORT  address to serve on (default 127.0.0.1:8787; port 0 picks a free port)\n"
    "  --db PATH           SQLite database, created and seeded on first start\n"
    "                      (default $XDG_DATA_HOME/nestara/nestara.db or ~/.local/share/nestara/nestara.db)\n"
    "  --tls-cert FILE     serve HTTPS with this PEM certificate (needs --tls-key)\n"
    "  --tls-key FILE      private key of the certificate\n"
    "  --threads N         worker threads (default 16)\n";

namespace {

long parseNumber(const std::string &text, long min, long max, const std::string &what)
{
    long value = 0;
    const char *end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || ptr != end || value < min || value > max)
        throw std::invalid_argument("invalid " + what + ": " + text);
    return value;
}

} // namespace

std::string defaultDatabasePath()
{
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

ServerOptions parseOptions(const std::vector<std::string> &arguments)
{
    ServerOptions options;
    options.databasePath = defaultDatabasePath();
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &flag = arguments[i];
        if (flag == "--help" || flag == "-h") {
            options.showHelp = true;
            continue;
        }
        if (i + 1 >= arguments.size())
            throw std::invalid_argument("missing value after " + flag);
        const std::string &value = arguments[++i];
        if (flag == "--listen") {
            const auto colon = value.rfind(':');
            if (colon == std::string::npos || colon == 0)
                throw std::invalid_argument("--listen expects HOST:PORT, got " + value);
            options.host = value.substr(0, colon);
            options.port = static_cast<int>(parseNumber(value.substr(colon + 1), 0, 65535, "port"));
        } else if (flag == "--db") {
            options.databasePath = value;
        } else if (flag == "--tls-cert") {
            options.tlsCertificate = value;
        } else if (flag == "--tls-key") {
            options.tlsKey = value;
        } else if (flag == "--threads") {
            options.threads = static_cast<std::size_t>(parseNumber(value, 1, 256, "thread count"));
        } else {
            throw std::invalid_argument("unknown option " + flag);
        }
    }
    if (options.tlsCertificate.has_value() != options.tlsKey.has_value())
        throw std::invalid_argument("--tls-cert and --tls-key go together");
    return options;
}

} // namespace nestara::server
