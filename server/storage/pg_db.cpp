/*
 * Runs SQL on one PostgreSQL connection through libpq and turns its failures into exceptions. A
 * statement goes through run, which rewrites its placeholders, prepares it on first use and
 * executes it with all values sent as text; the rows come back as text too. Results share
 * ownership of the libpq result, so a row stays readable after its PgResult is gone. The cache of
 * prepared names belongs to the connection, because the server keeps prepared statements per
 * session.
 */
#include "server/storage/pg_db.h"

#include <poll.h>

#include <array>
#include <type_traits>
#include <regex>

namespace nestara::server {

namespace {

std::string trimmed(const char *message)
{
    std::string text = message ? message : "unknown error";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

void ignoreNotice(void *, const char *) {}

} // namespace

PgTextParams::PgTextParams(const SqlParams &params)
{
    params.forEach([this](int, const auto &value) {
        using Value = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<Value, std::nullopt_t>) {
            _values.emplace_back(std::nullopt);
        } else if constexpr (std::is_same_v<Value, std::string>) {
            _values.emplace_back(value);
        } else if constexpr (std::is_same_v<Value, double>) {
            // to_chars writes the shortest text that reads back as the same double, in any locale;
            // to_string would keep only six decimals.
            std::array<char, 32> buffer{};
            const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
            if (error != std::errc())
                throw PgError("cannot write a number");
            _values.emplace_back(std::string(buffer.data(), end));
        } else {
            _values.emplace_back(std::to_string(value));
        }
    });
}

// The pointers lead into this object's strings, so it must outlive the call that uses them. A null
// pointer means SQL NULL, which keeps it apart from an empty string.
std::vector<const char *> PgTextParams::pointers() const
{
    std::vector<const char *> result;
    result.reserve(_values.size());
    for (const auto &value : _values)
        result.push_back(value ? value->c_str() : nullptr);
    return result;
}

// libpq gives an empty string for a NULL column, so callers that must tell the two apart ask
// isNull first, as values does.
std::string PgRow::text(int column) const
{
    return std::string(value(column), length(column));
}

std::vector<SqlValue> PgRow::values() const
{
    const int columns = PQnfields(_result.get());
    std::vector<SqlValue> row;
    row.reserve(static_cast<std::size_t>(columns));
    for (int column = 0; column < columns; ++column) {
        if (isNull(column))
            row.emplace_back(std::monostate());
        else
            row.emplace_back(text(column));
    }
    return row;
}

bool PgResult::diskFull() const
{
    const char *state = PQresultErrorField(_result.get(), PG_DIAG_SQLSTATE);
    return state && std::string_view(state) == "53100";
}

int PgResult::affected() const
{
    const std::string count = PQcmdTuples(_result.get());
    // The count is empty for commands that touch no rows, such as CREATE TABLE, and stoi would
    // throw on it.
    return count.empty() ? 0 : std::stoi(count);
}

PgConnection::PgConnection(const std::string &url) : _connection(PQconnectdb(url.c_str()))
{
    if (!_connection)
        throw PgError("cannot connect to PostgreSQL: out of memory");
    if (PQstatus(_connection) != CONNECTION_OK) {
        // A failed attempt still yields a connection object that has to be freed, and the
        // destructor does not run when a constructor throws. The message is copied first because
        // its text lives in that object.
        const std::string message = trimmed(PQerrorMessage(_connection));
        PQfinish(_connection);
        throw PgError("cannot connect to PostgreSQL at " + redactedUrl(url) + ": " + message);
    }
    // Without this, libpq prints server notices to standard error.
    PQsetNoticeProcessor(_connection, ignoreNotice, nullptr);
    if (PQsetClientEncoding(_connection, "UTF8") != 0) {
        PQfinish(_connection);
        throw PgError("PostgreSQL does not accept UTF-8 from this client");
    }
}

PgConnection::~PgConnection()
{
    PQfinish(_connection);
}

bool PgConnection::usable() const
{
    // A connection still inside a transaction, open or failed, is refused as well, so its next
    // user cannot continue someone else's work.
    if (broken() || PQtransactionStatus(_connection) != PQTRANS_IDLE)
        return false;
    // An idle connection is never spoken to unasked: anything to read is the server's notice that
    // it is shutting down, or the end of the stream.
    pollfd readable{PQsocket(_connection), POLLIN, 0};
    // The zero timeout makes poll return at once: 0 means silence and a usable connection, while
    // data, a hang-up or a poll error all make it unusable.
    return ::poll(&readable, 1, 0) == 0;
}

void PgConnection::failWith(const PgResult &result, const char *what) const
{
    const std::string message = what + trimmed(PQerrorMessage(_connection));
    if (result.diskFull())
        throw SqlNoSpace(message);
    throw PgError(message);
}

PgResult PgConnection::run(std::string_view sql, const SqlParams &sqlParams) const
{
    auto found = _prepared.find(std::string(sql));
    // The original text is the key, so the same statement is prepared once and later calls go
    // straight to execution. Names follow the cache size, s1 then s2; a failed prepare adds no
    // entry, so its name is free for the next try.
    if (found == _prepared.end()) {
        const std::string name = "s" + std::to_string(_prepared.size() + 1);
        const PgResult prepared(PQprepare(_connection, name.c_str(), toPgPlaceholders(sql).c_str(), 0, nullptr));
        if (prepared.status() != PGRES_COMMAND_OK)
            throw PgError("prepare: " + trimmed(PQerrorMessage(_connection)));
        found = _prepared.emplace(std::string(sql), name).first;
    }
    const PgTextParams params(sqlParams);
    const std::vector<const char *> values = params.pointers();
    // Null lengths and formats declare every value to be NUL-terminated text, and the last 0 asks
    // for text results, which PgRow relies on.
    PgResult result(PQexecPrepared(_connection, found->second.c_str(), params.size(), values.data(), nullptr,
                                   nullptr, 0));
    const ExecStatusType status = result.status();
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        failWith(result, "query: ");
    return result;
}

void PgConnection::executeScript(const char *sql) const
{
    // PQexec accepts several statements separated by semicolons, as schema scripts need; a
    // prepared statement may hold only one.
    const PgResult result(PQexec(_connection, sql));
    const ExecStatusType status = result.status();
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        failWith(result, "exec: ");
}


std::string toPgPlaceholders(std::string_view sql)
{
    std::string result(sql);
    // Only a '?' directly before a digit changes, so "id = ?12" becomes "id = $12". The text keeps
    // its length, and stopping one short of the end keeps i + 1 in range.
    for (std::size_t i = 0; i + 1 < result.size(); ++i) {
        if (result[i] == '?' && result[i + 1] >= '0' && result[i + 1] <= '9')
            result[i] = '$';
    }
    return result;
}

bool isPostgresUrl(std::string_view database)
{
    return database.starts_with("postgresql://") || database.starts_with("postgres://");
}

std::string redactedUrl(std::string_view url)
{
    // Keeps the scheme and user name and replaces what stands between the colon and the '@'. An
    // address with a user but no password does not match and stays as it is.
    static const std::regex kUserPassword("^(postgres(ql)?://[^:@/]*):[^@/]*@");
    // A password can also be given as a query parameter; the match ends at the next '&', so later
    // parameters remain readable.
    static const std::regex kPasswordParameter("([?&]password=)[^&]*");
    std::string result = std::regex_replace(std::string(url), kUserPassword, "$1:***@");
    return std::regex_replace(result, kPasswordParameter, "$1***");
}

} // namespace nestara::server
