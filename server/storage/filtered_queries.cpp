/*
 * Builds the SELECT statements of the catalogue, market, stories and articles lists from whichever
 * filters the caller set. Each condition appends its value and its numbered placeholder together,
 * so the text and the value list stay in step, and no filter value is written into the SQL.
 * orderBy comes last: it binds the row limit and hands the finished query over.
 */
#include "server/storage/sqlite_queries.h"

#include "server/domain/list_bounds.h"
#include "server/storage/store_rows.h"

#include <optional>
#include <string>
#include <variant>

namespace nestara::server {

namespace {

using rows::kStoryColumns;

// The statement text for the filters present, with their values in order.
class QueryBuilder {
public:
    explicit QueryBuilder(std::string select) { _query.sql = std::move(select); }

    // An absent filter leaves the statement untouched. A present one goes to the overload below,
    // since a plain value cannot match the optional parameter.
    template <typename T>
    QueryBuilder &where(const char *condition, const std::optional<T> &value)
    {
        if (value)
            where(condition, *value);
        return *this;
    }
    QueryBuilder &where(const char *condition, std::variant<std::int64_t, std::string> value)
    {
        _query.values.push_back(std::move(value));
        // The value is stored first, so the new size is its placeholder number, counted from 1:
        // city_id then price_level give " WHERE city_id = ?1 AND price_level <= ?2".
        return whereText(std::string(condition) + " ?" + std::to_string(_query.values.size()));
    }
    QueryBuilder &whereIn(const char *column, const std::vector<std::string> &values)
    {
        // No values means no restriction; an empty list would otherwise produce "IN ()", which
        // PostgreSQL rejects.
        if (values.empty())
            return *this;
        std::string condition = std::string(column) + " IN (";
        for (const std::string &value : values) {
            _query.values.emplace_back(value);
            // The text ends in '(' only before the first value, which decides the comma. After one
            // earlier filter, two categories become "category IN (?2, ?3)".
            condition += (condition.back() == '(' ? "?" : ", ?") + std::to_string(_query.values.size());
        }
        return whereText(condition + ")");
    }
    FilteredQuery orderBy(const char *order, std::size_t limit)
    {
        _query.values.emplace_back(static_cast<std::int64_t>(limit));
        _query.sql += std::string(" ORDER BY ") + order + " LIMIT ?" + std::to_string(_query.values.size());
        // Moves the query out, so the builder must not be used again afterwards.
        return std::move(_query);
    }

private:
    QueryBuilder &whereText(const std::string &condition)
    {
        _query.sql += (_hasWhere ? " AND " : " WHERE ") + condition;
        _hasWhere = true;
        return *this;
    }

    FilteredQuery _query;
    bool _hasWhere = false;
};

} // namespace

FilteredQuery centersQuery(const CenterQuery &query)
{
    return QueryBuilder("SELECT id, city_id, category, name, address, phone, lat, lng, description, price_level, "
                        "rating, verified FROM centers")
        .where("city_id =", query.cityId)
        .where("price_level <=", query.maxPriceLevel ? std::optional<std::int64_t>(*query.maxPriceLevel)
                                                     : std::nullopt)
        .whereIn("category", query.categories)
        .orderBy("id", bounds::kCatalogue);
}

FilteredQuery marketQuery(const MarketQuery &query)
{
    // The state condition is a fixed value rather than an optional one, so no choice of filters
    // can list a hidden or removed item.
    return QueryBuilder("SELECT id, city_id, title, description, category, condition, mode, price, contact "
                        "FROM market_items")
        .where("state =", std::variant<std::int64_t, std::string>(std::string(states::kPublished)))
        .where("city_id =", query.cityId)
        .where("category =", query.category)
        .where("mode =", query.mode)
        .orderBy("id DESC", bounds::kMarketItems);
}

FilteredQuery storiesQuery(const std::optional<std::string> &topic)
{
    return QueryBuilder(std::string("SELECT ") + kStoryColumns + " FROM stories s")
        .where("s.state =", std::variant<std::int64_t, std::string>(std::string(states::kApproved)))
        .where("s.topic =", topic)
        .orderBy("s.id DESC", bounds::kStories);
}

FilteredQuery articlesQuery(const std::optional<std::string> &section)
{
    return QueryBuilder("SELECT id, section, stage, title, summary, body, read_minutes FROM articles")
        .where("section =", section)
        .orderBy("id", bounds::kCatalogue);
}

} // namespace nestara::server
