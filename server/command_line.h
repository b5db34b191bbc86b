#pragma once

// What the service's own commands (stories, reviewers, directory) share: the error that answers
// with the usage, and the database a command works on.

#include "server/storage/store.h"

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace nestara::server {

// A command line that does not say what to do: answered with the command's usage, exit status 2.
class UsageError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Whether there is no database at `path`, said on `err` as "nestara-server COMMAND: no database at
// PATH" (a password in a PostgreSQL address left out). Opening a missing file would create and seed
// a new database, so a mistyped path must not look like a database with nothing in it.
bool refuseMissingDatabase(std::string_view command, const std::string &path, std::ostream &err);

// The database at `path` for a command: one connection, as a command runs one statement at a time.
std::unique_ptr<Store> openCommandStore(const std::string &path);

} // namespace nestara::server
