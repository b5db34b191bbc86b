#pragma once

#include "server/storage/sql_dialect.h"

#include <string>

namespace nestara::server {

// SQLite: one file in WAL mode; the schema version in PRAGMA user_version; a writing transaction
// takes the file's write lock at once (BEGIN IMMEDIATE), which also serialises other processes.
class SqliteDialect final : public SqlDialect {
public:
    explicit SqliteDialect(std::string path) : _path(std::move(path)) {}

    std::unique_ptr<SqlConnection> connect() const override;
    std::vector<const char *> ownSchema() const override;
    const char *moderationTables() const override;
    std::size_t schemaVersion(const SqlConnection &db) const override;
    void setSchemaVersion(const SqlConnection &db, std::size_t version) const override;
    const char *beginWriting() const override { return "BEGIN IMMEDIATE"; }
    void lockUntilCommit(const SqlConnection &, std::string_view) const override {}
    bool writersTakeTurnsHere() const override { return true; }
    Id insert(const SqlConnection &db, std::string_view sql, const SqlParams &params) const override;
    const char *feedbackOrder() const override { return "f.rowid"; }
    std::optional<ChangeSignal> changeSignal() const override;
    bool hasRoomToWrite() const override;

private:
    const std::string _path;
};

} // namespace nestara::server
