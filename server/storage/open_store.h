#pragma once

#include "server/storage/store.h"

#include <memory>
#include <string>

namespace nestara::server {

namespace seed {
struct Catalogue;
}

// The store a database setting names: a postgresql:// address opens the shared PostgreSQL store,
// anything else is the path of a SQLite file. Throws when the database cannot be opened.
// False only for a SQLite file that does not exist: commands other than serving must not create
// and seed a new database because a path was mistyped. A PostgreSQL server answers for itself.
bool databaseExists(const std::string &database);

std::unique_ptr<Store> openStore(const std::string &database, const seed::Catalogue &seed, StoreSettings settings);

} // namespace nestara::server
