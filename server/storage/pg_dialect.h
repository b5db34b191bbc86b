#pragma once

#include "server/storage/sql_dialect.h"

#include <string>

namespace nestara::server {

// PostgreSQL, shared by several instances: the schema version in a table of its own; transactions
// that must not overlap take an advisory lock; a new id comes back with RETURNING.
class PgDialect final : public SqlDialect {
public:
    explicit PgDialect(std::string url) : _url(std::move(url)) {}

    std::unique_ptr<SqlConnection> connect() const override;
    std::vector<const char *> ownSchema() const override;
    const char *moderationTables() const override;
    std::size_t schemaVersion(const SqlConnection &db) const override;
    void setSchemaVersion(const SqlConnection &db, std::size_t version) const override;
    const char *beginWriting() const override { return "BEGIN"; }
    void lockUntilCommit(const SqlConnection &db, std::string_view key) const override;
    bool writersTakeTurnsHere() const override { return false; }
    Id insert(const SqlConnection &db, std::string_view sql, const SqlParams &params) const override;
    const char *feedbackOrder() const override { return "f.position"; }

private:
    const std::string _url;
};

} // namespace nestara::server
