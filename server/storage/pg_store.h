#pragma once

#include "server/storage/pg_dialect.h"
#include "server/storage/sql_store.h"

#include <memory>
#include <string>

namespace nestara::server {

// The shared store: one PostgreSQL database that several instances use at once, migrated and
// seeded by the first to start.
class PgStore final : public SqlStore {
public:
    PgStore(const std::string &url, const seed::Catalogue &seed, StoreSettings settings = {})
        : SqlStore(std::make_unique<PgDialect>(url), seed, settings)
    {
    }
};

} // namespace nestara::server
