#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace nestara::server {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8787; // 0: any free port, printed once bound
    std::string databasePath;
    std::optional<std::string> tlsCertificate;
    std::optional<std::string> tlsKey;
    std::size_t threads = 16;
    std::size_t maxBodyBytes = 64 * 1024;
    bool showHelp = false;
};

// Throws std::invalid_argument with a message for the terminal.
ServerOptions parseOptions(const std::vector<std::string> &arguments);

// $XDG_DATA_HOME/nestara/nestara.db, or ~/.local/share/nestara/nestara.db.
std::string defaultDatabasePath();

extern const char *const kUsage;

} // namespace nestara::server
