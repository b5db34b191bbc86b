/*
 * Reads the columns of a result row as the type a caller asks for, and ties a transaction's end to
 * a scope. The typed readers share one checked column lookup, then take either a native value or
 * its text form. NULL is an error for them; only the optional readers turn it into an empty
 * result.
 */
#include "server/storage/sql.h"

namespace nestara::server {

namespace {

template <typename Number>
Number parsed(const std::string &text, int column)
{
    Number value{};
    const char *end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    // Text must be a number from end to end: "12x" stops before the end, and empty text fails
    // outright, so both throw instead of giving 12 or 0.
    if (error != std::errc() || ptr != end)
        throw SqlError("not a number in column " + std::to_string(column));
    return value;
}

} // namespace

const SqlValue &SqlRow::at(int column) const
{
    if (column < 0 || static_cast<std::size_t>(column) >= _values.size())
        throw SqlError("no column " + std::to_string(column));
    return _values[static_cast<std::size_t>(column)];
}

std::int64_t SqlRow::integer(int column) const
{
    const SqlValue &value = at(column);
    if (const auto *number = std::get_if<std::int64_t>(&value))
        return *number;
    if (const auto *text = std::get_if<std::string>(&value))
        return parsed<std::int64_t>(*text, column);
    throw SqlError("not an integer in column " + std::to_string(column));
}

double SqlRow::real(int column) const
{
    const SqlValue &value = at(column);
    if (const auto *number = std::get_if<double>(&value))
        return *number;
    if (const auto *number = std::get_if<std::int64_t>(&value))
        return static_cast<double>(*number);
    if (const auto *text = std::get_if<std::string>(&value))
        return parsed<double>(*text, column);
    throw SqlError("not a number in column " + std::to_string(column));
}

std::string SqlRow::text(int column) const
{
    const SqlValue &value = at(column);
    if (const auto *text = std::get_if<std::string>(&value))
        return *text;
    if (const auto *number = std::get_if<std::int64_t>(&value))
        return std::to_string(*number);
    throw SqlError("not text in column " + std::to_string(column));
}

std::optional<std::int64_t> SqlRow::optionalInteger(int column) const
{
    return isNull(column) ? std::nullopt : std::optional<std::int64_t>(integer(column));
}

std::optional<std::string> SqlRow::optionalText(int column) const
{
    return isNull(column) ? std::nullopt : std::optional<std::string>(text(column));
}

SqlTransaction::SqlTransaction(const SqlConnection &connection, const char *begin) : _connection(connection)
{
    // If this throws, the object was never constructed, so its destructor sends no ROLLBACK.
    _connection.executeScript(begin);
}

SqlTransaction::~SqlTransaction()
{
    if (!_done) {
        try {
            _connection.executeScript("ROLLBACK");
        } catch (...) {
            // A broken connection is dropped by the pool; the database rolls back on its own.
        }
    }
}

void SqlTransaction::commit()
{
    _connection.executeScript("COMMIT");
    // Set only once COMMIT has returned; when it throws, the destructor still tries to roll back.
    _done = true;
}

} // namespace nestara::server
