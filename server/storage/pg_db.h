#pragma once

// A thin RAII layer over libpq. Values only ever reach SQL as parameters, never by building
// statement text. Statements are written with ?1, ?2, ... like the SQLite ones and are prepared
// once per connection.

#include "server/storage/sql.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nestara::server {

class PgError : public SqlError {
public:
    using SqlError::SqlError;
};

// The statement values as text, as libpq sends them; none for NULL.
class PgTextParams {
public:
    explicit PgTextParams(const SqlParams &params);

    int size() const { return static_cast<int>(_values.size()); }
    std::vector<const char *> pointers() const;

private:
    std::vector<std::optional<std::string>> _values;
};


// One row of a result, which it keeps alive.
class PgRow {
public:
    PgRow(std::shared_ptr<const PGresult> result, int row) : _result(std::move(result)), _row(row) {}

    std::string text(int column) const;
    bool isNull(int column) const { return PQgetisnull(_result.get(), _row, column) != 0; }
    // The row whole: text, or none for NULL; SqlRow reads the numbers in it.
    std::vector<SqlValue> values() const;

private:
    const char *value(int column) const { return PQgetvalue(_result.get(), _row, column); }
    std::size_t length(int column) const
    {
        return static_cast<std::size_t>(PQgetlength(_result.get(), _row, column));
    }

    std::shared_ptr<const PGresult> _result;
    int _row;
};

class PgResult {
public:
    explicit PgResult(PGresult *result) : _result(result, &PQclear) {}

    ExecStatusType status() const { return PQresultStatus(_result.get()); }
    // True when the statement failed for want of disk space (SQLSTATE 53100).
    bool diskFull() const;
    int rows() const { return PQntuples(_result.get()); }
    PgRow row(int index) const { return PgRow(_result, index); }
    // Rows written by an INSERT, UPDATE or DELETE.
    int affected() const;

private:
    std::shared_ptr<PGresult> _result;
};

// One connection, used by one thread at a time.
class PgConnection {
public:
    // `url`: postgresql://user@host:port/dbname (libpq's connection string forms).
    explicit PgConnection(const std::string &url);
    ~PgConnection();
    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    PgResult run(std::string_view sql, const SqlParams &params) const;

    // Runs fixed SQL text (schema, transaction control); never used with outside input.
    void executeScript(const char *sql) const;

    bool broken() const { return PQstatus(_connection) != CONNECTION_OK; }
    // False when the server has closed the connection (restart, shutdown), which an idle
    // connection only learns by reading; reads what is there without waiting.
    bool usable() const;

private:
    [[noreturn]] void failWith(const PgResult &result, const char *what) const;

    PGconn *_connection = nullptr;
    mutable std::unordered_map<std::string, std::string> _prepared; // statement text to its name
};


// ?1, ?2, ... written as PostgreSQL's $1, $2, ...; statement text is our own, so no literal holds a '?'.
std::string toPgPlaceholders(std::string_view sql);

// True for a postgresql:// or postgres:// address.
bool isPostgresUrl(std::string_view database);

// The address without its password, for messages.
std::string redactedUrl(std::string_view url);

} // namespace nestara::server
