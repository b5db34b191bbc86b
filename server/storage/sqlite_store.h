#pragma once

#include "server/storage/sql_store.h"
#include "server/storage/sqlite_dialect.h"

#include <memory>
#include <string>

namespace nestara::server {

// The embedded store: one SQLite file in WAL mode. Writes take turns in the process rather than
// in SQLite's busy loop.
class SqliteStore final : public SqlStore {
public:
    SqliteStore(const std::string &path, const seed::Catalogue &seed, StoreSettings settings = {})
        : SqlStore(std::make_unique<SqliteDialect>(path), seed, settings)
    {
    }
};

} // namespace nestara::server
