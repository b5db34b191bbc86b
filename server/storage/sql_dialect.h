#pragma once

// Where two SQL databases differ for the store: how a connection is made and runs a statement,
// how a new row's id comes back, where the schema version lives, how writers take turns, and the
// column types of the schema. Statements are otherwise the same text on both.

#include "server/storage/sql.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace nestara::server {

// A connection of its own that never waits for a lock, and a query of one integer on it that
// changes whenever another connection of any process has committed since it was last asked.
struct ChangeSignal {
    std::unique_ptr<SqlConnection> connection;
    const char *query = nullptr;
};

class SqlDialect {
public:
    virtual ~SqlDialect() = default;

    // Throws SqlError when the database cannot be reached.
    virtual std::unique_ptr<SqlConnection> connect() const = 0;

    // What of the schema needs this database's words (column types, identity columns, the time):
    // the tables, then the sessions' last use.
    virtual std::vector<const char *> ownSchema() const = 0;
    // The audit log of moderation, in order of its entries (an identity column).
    virtual const char *moderationTables() const = 0;
    virtual std::size_t schemaVersion(const SqlConnection &db) const = 0;
    virtual void setSchemaVersion(const SqlConnection &db, std::size_t version) const = 0;

    // The statement that begins a transaction which will write.
    virtual const char *beginWriting() const = 0;
    // Until the transaction ends, no other transaction of any process holds the same key.
    virtual void lockUntilCommit(const SqlConnection &db, std::string_view key) const = 0;
    // True when this process must let one writer at a time in (SQLite's writers wait in a busy
    // loop otherwise); the database serialises the processes itself.
    virtual bool writersTakeTurnsHere() const = 0;

    // Runs an INSERT and returns the new row's id.
    virtual Id insert(const SqlConnection &db, std::string_view sql, const SqlParams &params) const = 0;
    // The column that orders a plan's feedback as it was given.
    virtual const char *feedbackOrder() const = 0;
    // False when the database's own disk is known to be (nearly) full; a server elsewhere says
    // so through its writes instead.
    virtual bool hasRoomToWrite() const { return true; }
    // None when the database has no such cheap signal.
    virtual std::optional<ChangeSignal> changeSignal() const { return std::nullopt; }
};

} // namespace nestara::server
