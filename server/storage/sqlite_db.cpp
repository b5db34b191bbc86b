#include "server/storage/sqlite_db.h"

namespace nestara::server {

namespace {

[[noreturn]] void fail(sqlite3 *db, const char *what)
{
    throw SqliteError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

} // namespace

Statement::Statement(sqlite3 *db, std::string_view sql) : _db(db)
{
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &_statement, nullptr) != SQLITE_OK)
        fail(db, "prepare");
}

Statement::~Statement()
{
    sqlite3_finalize(_statement);
}

Statement::Statement(Statement &&other) noexcept : _db(other._db), _statement(other._statement)
{
    other._statement = nullptr;
}

Statement &Statement::bind(int index, std::int64_t value)
{
    if (sqlite3_bind_int64(_statement, index, value) != SQLITE_OK)
        fail(_db, "bind");
    return *this;
}

Statement &Statement::bind(int index, double value)
{
    if (sqlite3_bind_double(_statement, index, value) != SQLITE_OK)
        fail(_db, "bind");
    return *this;
}

Statement &Statement::bind(int index, std::string_view value)
{
    if (sqlite3_bind_text64(_statement, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK)
        fail(_db, "bind");
    return *this;
}

Statement &Statement::bind(int index, std::nullopt_t)
{
    if (sqlite3_bind_null(_statement, index) != SQLITE_OK)
        fail(_db, "bind");
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(_db, "step");
}

void Statement::run()
{
    while (step()) {
    }
}

std::int64_t Statement::integer(int column) const
{
    return sqlite3_column_int64(_statement, column);
}

double Statement::real(int column) const
{
    return sqlite3_column_double(_statement, column);
}

std::string Statement::text(int column) const
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(_statement, column));
    return data ? std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(_statement, column))) : std::string();
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(_statement, column) == SQLITE_NULL;
}

std::optional<std::int64_t> Statement::optionalInteger(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return integer(column);
}

std::optional<std::string> Statement::optionalText(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return text(column);
}

Database::Database(const std::string &path)
{
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(path.c_str(), &_db, flags, nullptr) != SQLITE_OK) {
        const std::string message = _db ? sqlite3_errmsg(_db) : "out of memory";
        sqlite3_close(_db);
        throw SqliteError("cannot open database " + path + ": " + message);
    }
    sqlite3_busy_timeout(_db, 5000);
    executeScript("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON;");
}

Database::~Database()
{
    sqlite3_close(_db);
}

void Database::executeScript(const char *sql) const
{
    char *error = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw SqliteError("exec: " + message);
    }
}

Transaction::Transaction(const Database &db) : _db(db)
{
    _db.executeScript("BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    if (!_done) {
        try {
            _db.executeScript("ROLLBACK");
        } catch (...) {
            // Nothing more can be done while unwinding; SQLite rolls back on close anyway.
        }
    }
}

void Transaction::commit()
{
    _db.executeScript("COMMIT");
    _done = true;
}

} // namespace nestara::server
