#pragma once

// What the store needs of a SQL database, whichever it is: statements with ?1, ?2, ... parameters
// (values only ever reach SQL as parameters), their rows read by column, transactions.

#include "server/domain/models.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace nestara::server {

// A failure of the database; a dialect's own errors derive from it.
class SqlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The database's disk is full: the statement wrote nothing.
class SqlNoSpace : public SqlError {
public:
    using SqlError::SqlError;
};

using SqlValue = std::variant<std::monostate, std::int64_t, double, std::string>;

class SqlParams {
public:
    void add(std::int64_t value) { _values.emplace_back(value); }
    void add(int value) { add(static_cast<std::int64_t>(value)); }
    void add(bool value) { add(static_cast<std::int64_t>(value)); }
    void add(double value) { _values.emplace_back(value); }
    void add(std::string_view value) { _values.emplace_back(std::string(value)); }
    void add(const std::string &value) { _values.emplace_back(value); }
    void add(const char *value) { _values.emplace_back(std::string(value)); }
    void add(std::nullopt_t) { _values.emplace_back(std::monostate()); }
    void add(const std::variant<std::int64_t, std::string> &value)
    {
        std::visit([this](const auto &v) { add(v); }, value);
    }
    template <typename T>
    void add(const std::optional<T> &value)
    {
        if (value)
            add(*value);
        else
            add(std::nullopt);
    }

    const std::vector<SqlValue> &values() const { return _values; }
    // Calls bind(index, value) for ?1, ?2, ... with each value as its own type, std::nullopt for NULL.
    template <typename Bind>
    void forEach(Bind bind) const
    {
        int index = 0;
        for (const SqlValue &value : _values) {
            ++index;
            std::visit(
                [&](const auto &v) {
                    if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>)
                        bind(index, std::nullopt);
                    else
                        bind(index, v);
                },
                value);
        }
    }

private:
    std::vector<SqlValue> _values;
};

// One row of a result; a database that gives every value as text (PostgreSQL) is read the same.
class SqlRow {
public:
    explicit SqlRow(std::vector<SqlValue> values) : _values(std::move(values)) {}

    std::int64_t integer(int column) const;
    double real(int column) const;
    std::string text(int column) const;
    bool isNull(int column) const { return std::holds_alternative<std::monostate>(at(column)); }
    std::optional<std::int64_t> optionalInteger(int column) const;
    std::optional<std::string> optionalText(int column) const;

private:
    const SqlValue &at(int column) const;

    std::vector<SqlValue> _values;
};

// The rows of a statement, read whole (so no statement stays open inside a transaction), with
// the rows it wrote.
class SqlResult {
public:
    SqlResult(std::vector<SqlRow> rows, std::int64_t affected) : _rows(std::move(rows)), _affected(affected) {}

    const std::vector<SqlRow> &rows() const { return _rows; }
    std::optional<SqlRow> first() const { return _rows.empty() ? std::nullopt : std::optional<SqlRow>(_rows.front()); }
    std::int64_t affected() const { return _affected; }

    template <typename Read>
    auto collect(Read read) const
    {
        std::vector<decltype(read(_rows.front()))> result;
        result.reserve(_rows.size());
        for (const SqlRow &row : _rows)
            result.push_back(read(row));
        return result;
    }

private:
    std::vector<SqlRow> _rows;
    std::int64_t _affected;
};

// One connection, used by one thread at a time.
class SqlConnection {
public:
    virtual ~SqlConnection() = default;

    virtual SqlResult run(std::string_view sql, const SqlParams &params) const = 0;
    // Runs fixed SQL text (schema, transaction control); never used with outside input.
    virtual void executeScript(const char *sql) const = 0;
    // The connection has failed for good (its server went away).
    virtual bool broken() const = 0;
    // Fit to be taken from the pool again.
    virtual bool usable() const = 0;

    template <typename... Args>
    SqlResult query(std::string_view sql, const Args &...args) const
    {
        SqlParams params;
        (params.add(args), ...);
        return run(sql, params);
    }
    template <typename... Args>
    std::int64_t execute(std::string_view sql, const Args &...args) const
    {
        return query(sql, args...).affected();
    }
};

// Begins with `begin` on construction; rolls back unless commit() was called.
class SqlTransaction {
public:
    SqlTransaction(const SqlConnection &connection, const char *begin);
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction &) = delete;
    SqlTransaction &operator=(const SqlTransaction &) = delete;
    void commit();

private:
    const SqlConnection &_connection;
    bool _done = false;
};

} // namespace nestara::server
