#include "server/storage/sqlite_db.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace nestara::server {

namespace {

// Call it straight after the failing call: SQLite keeps only the latest error of a connection, and
// another call on it could replace the message.
[[noreturn]] void fail(sqlite3 *db, const char *what)
{
    const std::string message = std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    // A full disk gets its own type, which SqlStore::reading() turns into StoreFull.
    if (db && sqlite3_errcode(db) == SQLITE_FULL)
        throw SqlNoSpace(message);
    throw SqliteError(message);
}

// A link would have the files made wherever it points, with the modes SQLite gives them there.
void refuseSymbolicLinks(const std::string &path)
{
    // Covers the database itself and the companion files SQLite creates beside it under these
    // suffixes.
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        struct stat status{};
        // lstat looks at the link and not at its target, so a dangling link is refused as well. A
        // file that does not exist yet passes.
        if (::lstat((path + suffix).c_str(), &status) == 0 && S_ISLNK(status.st_mode))
            throw SqliteError("cannot open database " + path + ": " + path + suffix + " is a symbolic link");
    }
}

void createOwnerOnly(const std::string &path)
{
    // Neither form names a file on disk: SQLite opens a temporary or an in-memory database for
    // them.
    if (path.empty() || path == ":memory:")
        return;
    refuseSymbolicLinks(path);
    // O_EXCL makes the call create the file or do nothing, so when two servers start together only
    // one creates it. Failure is not reported here, because the file may simply exist already;
    // sqlite3_open_v2 reports a path that cannot be used.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0)
        ::close(fd);
    // An existing file keeps the mode its owner gave it.
}

} // namespace

Statement::Statement(sqlite3 *db, std::string_view sql) : _db(db)
{
    // The length is passed because a string_view need not end in a zero byte. On an error SQLite
    // leaves the handle null, so the throwing constructor leaves nothing to finalize.
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &_statement, nullptr) != SQLITE_OK)
        fail(db, "prepare");
}

Statement::~Statement()
{
    if (!_borrowed) {
        sqlite3_finalize(_statement);
    } else if (_statement) {
        // The reset ends the statement's read; it does not drop the bound values, so those are
        // cleared separately and cannot leak into the next use.
        sqlite3_reset(_statement);
        sqlite3_clear_bindings(_statement);
    }
}

Statement::Statement(Statement &&other) noexcept
    : _db(other._db), _statement(other._statement), _borrowed(other._borrowed)
{
    // Leaves the source with a null handle, for which both branches of the destructor do nothing.
    other._statement = nullptr;
}

Statement &Statement::bind(int index, std::int64_t value)
{
    // Parameter indexes start at 1. SQLite refuses to bind to a statement that has been stepped
    // and not reset.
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
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the caller's string may be gone
    // before step().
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
    // fail() does not return, so no value is missing here.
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
    // The text is fetched before its length, because this call may convert the value and
    // sqlite3_column_bytes then measures the converted form. SQL null becomes an empty string; use
    // optionalText() where the difference matters.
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

std::vector<SqlValue> Statement::row() const
{
    const int columns = sqlite3_column_count(_statement);
    std::vector<SqlValue> values;
    values.reserve(static_cast<std::size_t>(columns));
    for (int column = 0; column < columns; ++column) {
        // The type is asked for before any value is read, since a conversion would make the answer
        // unreliable.
        switch (sqlite3_column_type(_statement, column)) {
        case SQLITE_NULL: values.emplace_back(std::monostate()); break;
        case SQLITE_INTEGER: values.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(_statement, column))); break;
        case SQLITE_FLOAT: values.emplace_back(sqlite3_column_double(_statement, column)); break;
        // Text and blobs both end up here, as a string of the stored bytes.
        default: values.emplace_back(text(column)); break;
        }
    }
    return values;
}

Database::Database(const std::string &path)
{
    // Must come before SQLite opens the path, or SQLite would create the file with its own default
    // mode.
    createOwnerOnly(path);
    // NOMUTEX turns off SQLite's per-connection locking, so callers must keep a connection to one
    // thread at a time.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &_db, flags, nullptr) != SQLITE_OK) {
        // Copied before the close, because the message belongs to the connection. SQLite usually
        // returns a handle even when opening fails, and it has to be closed here as the destructor
        // will not run.
        const std::string message = _db ? sqlite3_errmsg(_db) : "out of memory";
        sqlite3_close(_db);
        throw SqliteError("cannot open database " + path + ": " + message);
    }
    sqlite3_busy_timeout(_db, 5000);
    // Two servers opening a new database together both turn it to WAL; SQLite answers the one
    // that would have to wait for the other "busy" at once, bypassing the busy timeout (waiting
    // could deadlock). That one asks again shortly, as the timeout would have.
    const auto turnToWal = [this] { return sqlite3_exec(_db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr); };
    // 500 pauses of 10 ms add up to about the 5 seconds of the busy timeout. Any result other than
    // busy ends the loop, including other errors.
    for (int attempt = 0; turnToWal() == SQLITE_BUSY; ++attempt) {
        if (attempt == 500)
            throw SqliteError("cannot open database " + path + ": database is locked");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Setting WAL again changes nothing when it worked, and raises the errors the loop let pass.
    // Foreign keys are a per-connection setting, needed for cascades such as the one from a
    // reviewer to its sessions.
    executeScript("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON;");
}

Database::~Database()
{
    // Cached statements go first, because sqlite3_close refuses to close a connection that still
    // has unfinalized ones.
    for (const auto &[sql, statement] : _cache)
        sqlite3_finalize(statement);
    sqlite3_close(_db);
}

Statement Database::prepare(std::string_view sql) const
{
    // The full SQL text is the key and entries stay until the connection closes, so varying values
    // belong in bind(); putting them in the text would add an entry for each one.
    const auto it = _cache.find(std::string(sql));
    if (it != _cache.end()) {
        // A statement still being read (a nested use of the same text) gets a fresh copy.
        if (sqlite3_stmt_busy(it->second))
            return Statement(_db, sql);
        return Statement(_db, it->second);
    }
    sqlite3_stmt *statement = nullptr;
    // The persistent flag tells SQLite that the statement will be kept for long and reused.
    if (sqlite3_prepare_v3(_db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement,
                           nullptr) != SQLITE_OK)
        fail(_db, "prepare");
    _cache.emplace(std::string(sql), statement);
    return Statement(_db, statement);
}

void Database::executeScript(const char *sql) const
{
    char *error = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // SQLite allocates the message, so it is copied first and then freed before either throw.
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        if (sqlite3_errcode(_db) == SQLITE_FULL)
            throw SqlNoSpace("exec: " + message);
        throw SqliteError("exec: " + message);
    }
}

} // namespace nestara::server
