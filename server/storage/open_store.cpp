/*
 * Chooses the database engine from the form of the setting; both functions use the same address
 * test, so a PostgreSQL address is never looked up as a file path.
 */
#include "server/storage/open_store.h"

#include "server/storage/pg_db.h"
#include "server/storage/pg_store.h"
#include "server/storage/sqlite_store.h"

#include <filesystem>

namespace nestara::server {

bool databaseExists(const std::string &database)
{
    return isPostgresUrl(database) || std::filesystem::exists(database);
}

std::unique_ptr<Store> openStore(const std::string &database, const seed::Catalogue &seed, StoreSettings settings)
{
    if (isPostgresUrl(database))
        return std::make_unique<PgStore>(database, seed, settings);
    return std::make_unique<SqliteStore>(database, seed, settings);
}

} // namespace nestara::server
