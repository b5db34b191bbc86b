#pragma once

// A thin RAII layer over the SQLite C API. Values only ever reach SQL through bind(), never by
// building statement text.

#include "server/storage/sql.h"

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

namespace nestara::server {

class SqliteError : public SqlError {
public:
    using SqlError::SqlError;
};

// A prepared statement. One borrowed from a connection's cache is reset, not finalized, when it
// goes out of scope; a statement that has returned a row keeps its read open until then, so keep its
// scope inside any transaction it reads in.
class Statement {
public:
    Statement(sqlite3 *db, std::string_view sql);
    // Borrows `statement` from a cache.
    Statement(sqlite3 *db, sqlite3_stmt *statement) : _db(db), _statement(statement), _borrowed(true) {}
    ~Statement();
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&) = delete;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Statement &bind(int index, std::int64_t value);
    Statement &bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Statement &bind(int index, bool value) { return bind(index, static_cast<std::int64_t>(value)); }
    Statement &bind(int index, double value);
    Statement &bind(int index, std::string_view value);
    Statement &bind(int index, const std::string &value) { return bind(index, std::string_view(value)); }
    Statement &bind(int index, const char *value) { return bind(index, std::string_view(value)); }
    Statement &bind(int index, std::nullopt_t);
    template <typename T>
    Statement &bind(int index, const std::optional<T> &value)
    {
        return value ? bind(index, *value) : bind(index, std::nullopt);
    }

    // Binds the arguments to ?1, ?2, ... in order.
    template <typename... Args>
    Statement &bindAll(const Args &...args)
    {
        int index = 0;
        (bind(++index, args), ...);
        return *this;
    }

    // Advances to the next row; false when the statement is done.
    bool step();
    // Runs a statement that returns no rows.
    void run();

    std::int64_t integer(int column) const;
    double real(int column) const;
    std::string text(int column) const;
    bool isNull(int column) const;
    std::optional<std::int64_t> optionalInteger(int column) const;
    std::optional<std::string> optionalText(int column) const;
    // The current row whole, each value as SQLite stored it.
    std::vector<SqlValue> row() const;

private:
    sqlite3 *_db;
    sqlite3_stmt *_statement = nullptr;
    bool _borrowed = false;
};

// One connection, used by one thread at a time. Statements are prepared once and kept.
class Database {
public:
    // Creates the file readable by its owner only (SQLite gives its -wal and -shm files the same mode).
    explicit Database(const std::string &path);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    Statement prepare(std::string_view sql) const;

    template <typename... Args>
    void execute(std::string_view sql, const Args &...args) const
    {
        prepare(sql).bindAll(args...).run();
    }

    // Runs fixed SQL text (schema and pragmas); never used with outside input.
    void executeScript(const char *sql) const;

    std::int64_t lastInsertId() const { return sqlite3_last_insert_rowid(_db); }
    int changes() const { return sqlite3_changes(_db); }

private:
    sqlite3 *_db = nullptr;
    mutable std::unordered_map<std::string, sqlite3_stmt *> _cache;
};


} // namespace nestara::server
