/*
 * Checks for and opens a command's database. The check has to come first, by a separate call,
 * because openCommandStore does not look whether the database exists.
 */
#include "server/command_line.h"

#include "server/seed/seed_catalogue.h"
#include "server/storage/open_store.h"
#include "server/storage/pg_db.h"

namespace nestara::server {

bool refuseMissingDatabase(std::string_view command, const std::string &path, std::ostream &err)
{
    if (databaseExists(path))
        return false;
    err << "nestara-server " << command << ": no database at " << redactedUrl(path) << '\n';
    return true;
}

std::unique_ptr<Store> openCommandStore(const std::string &path)
{
    return openStore(path, seed::catalogue(), StoreSettings{1});
}

} // namespace nestara::server
