/*
 * Checks a package in stages and collects what it finds in Problems instead of stopping at the
 * first fault. checkPackage looks at the declared version, lists the files it will ignore, then
 * reads each requested table and passes it through TableChecker, header before rows. Foreign keys
 * come last, because a link can point to a table read later. A table can be returned even though
 * its rows had errors, so a caller must look at Problems before using the result.
 */
#include "server/directory/package_check.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace nestara::server::directory {

namespace {

constexpr const char *kDefinitionFile = "datapackage.json";

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Gives false when the range runs past the end, so callers can test a position without checking
// the length first.
bool isDigits(std::string_view text, std::size_t from, std::size_t count)
{
    if (from + count > text.size())
        return false;
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from),
                       text.begin() + static_cast<std::ptrdiff_t>(from + count),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// Expects isDigits to have passed for the same range: the result of from_chars is not looked at,
// and text without a leading number would give 0.
int numberAt(std::string_view text, std::size_t from, std::size_t count)
{
    int value = 0;
    std::from_chars(text.data() + from, text.data() + from + count, value);
    return value;
}

bool isDate(std::string_view text)
{
    // The length test comes first because the fixed positions after it are read unchecked.
    if (text.size() != 10 || !isDigits(text, 0, 4) || text[4] != '-' || !isDigits(text, 5, 2) || text[7] != '-' ||
        !isDigits(text, 8, 2))
        return false;
    const int year = numberAt(text, 0, 4);
    const int month = numberAt(text, 5, 2);
    const int day = numberAt(text, 8, 2);
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month is tested before it indexes kDays; month 00 would otherwise read before the array.
    // February has 29 in the table and is cut to 28 outside leap years: 2000-02-29 passes, while
    // 1900-02-29 fails because 1900 divides by 100 but not by 400.
    return month >= 1 && month <= 12 && day >= 1 && day <= (month == 2 && !leap ? 28 : kDays[month - 1]);
}

// HH:MM or HH:MM:SS, with an optional fraction of a second and zone.
bool isTime(std::string_view text)
{
    if (!isDigits(text, 0, 2) || text.size() < 5 || text[2] != ':' || !isDigits(text, 3, 2))
        return false;
    if (numberAt(text, 0, 2) > 23 || numberAt(text, 3, 2) > 59)
        return false;
    std::size_t at = 5;
    if (at < text.size() && text[at] == ':') {
        // Seconds may be 60, which admits a leap second. A colon at the very end fails here, since
        // isDigits finds nothing after it.
        if (!isDigits(text, at + 1, 2) || numberAt(text, at + 1, 2) > 60)
            return false;
        at += 3;
        if (at < text.size() && text[at] == '.') {
            ++at;
            const std::size_t digits = at;
            while (at < text.size() && text[at] >= '0' && text[at] <= '9')
                ++at;
            // A point must be followed by at least one digit, so "10:30:00." is refused.
            if (at == digits)
                return false;
        }
    }
    // Whatever is left must be a complete zone: "10:30+03:30" leaves "+03:30" and passes, "10:30
    // pm" leaves " pm" and fails.
    const std::string_view zone = text.substr(at);
    return zone.empty() || zone == "Z" ||
           (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && isDigits(zone, 1, 2) && zone[3] == ':' &&
            isDigits(zone, 4, 2));
}

bool isDateTime(std::string_view text)
{
    // More than 11 characters are needed before text[10] and substr(11) can be used. A date alone
    // is therefore not a date and time.
    return text.size() > 11 && isDate(text.substr(0, 10)) && (text[10] == 'T' || text[10] == ' ') &&
           isTime(text.substr(11));
}

bool isNumber(std::string_view text)
{
    double value = 0;
    const char *end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    // Reaching the end refuses trailing text such as "12km". The finite test is needed because
    // from_chars also accepts "inf" and "nan".
    return error == std::errc() && ptr == end && std::isfinite(value);
}

bool isInteger(std::string_view text)
{
    long long value = 0;
    const char *end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    // "3.0" fails because reading stops at the point, and a number too large for long long fails
    // with a range error.
    return error == std::errc() && ptr == end;
}

bool isEmail(std::string_view text)
{
    // Only the shape is tested: exactly one '@', with something on both sides, and no space or
    // tab.
    const std::size_t at = text.find('@');
    return at != std::string_view::npos && at > 0 && at + 1 < text.size() &&
           text.find('@', at + 1) == std::string_view::npos && text.find_first_of(" \t") == std::string_view::npos;
}

bool isUri(std::string_view text)
{
    // Requires a scheme that starts with a letter and something after the colon, so "mailto:a"
    // passes and "example.org/a" does not. The test for colon == 0 also rules out an empty scheme
    // before text[0] is read.
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 >= text.size() ||
        !std::isalpha(static_cast<unsigned char>(text[0])))
        return false;
    return std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
           }) &&
           text.find_first_of(" \t") == std::string_view::npos;
}

std::string shown(std::string_view value)
{
    // Keeps a message short when a field holds a long text; a value of exactly 60 bytes is shown
    // whole.
    constexpr std::size_t kShown = 60;
    return "\"" + std::string(value.substr(0, kShown)) + (value.size() > kShown ? "…" : "") + "\"";
}

std::string joined(const std::vector<std::string> &values)
{
    std::string text;
    for (const std::string &value : values)
        text += (text.empty() ? "" : ", ") + value;
    return text;
}

// Reports problems but returns nothing, so the tables are still checked after a missing or wrong
// version.
void checkVersion(const PackageSource &source, Problems &problems)
{
    const auto text = source.read(kDefinitionFile);
    if (!text) {
        problems.error(kDefinitionFile, 0, {}, "the file is missing; an HSDS package describes itself in it");
        return;
    }
    // With exceptions turned off, broken text gives a discarded value, which is not an object. It
    // therefore ends in the same "not JSON" message as valid JSON of another kind, such as an
    // array.
    const nlohmann::json definition = nlohmann::json::parse(*text, nullptr, false);
    const auto version = definition.is_object() ? definition.find("version") : definition.end();
    if (!definition.is_object())
        problems.error(kDefinitionFile, 0, {}, "not JSON");
    else if (version == definition.end() || !version->is_string())
        problems.error(kDefinitionFile, 0, "version", "missing; the package must say which HSDS it is");
    else if (!isHsds30Version(version->get<std::string>()))
        problems.error(kDefinitionFile, 0, "version",
                       shown(version->get<std::string>()) + " is not HSDS 3.0.x, the version this program reads");
}

// Checks one table against its definition. It keeps references, so the definition, table and
// problems must outlive it, and checkRows relies on checkHeader having returned true.
class TableChecker {
public:
    TableChecker(const TableDefinition &definition, const Table &table, Problems &problems)
        : _definition(definition), _table(table), _problems(problems)
    {
    }

    // False when the header is wrong: the rows are then not checked, every value would be off.
    bool checkHeader(const std::vector<std::string> &header)
    {
        bool good = true;
        for (std::size_t i = 0; i < header.size(); ++i) {
            if (!_definition.field(header[i])) {
                _problems.error(_table.file(), 1, header[i], "not a column of " + _definition.name + " in HSDS 3.0");
                // The loop goes on after a fault, so one run names the bad columns together.
                good = false;
            } else if (std::find(header.begin(), header.begin() + static_cast<std::ptrdiff_t>(i), header[i]) !=
                       header.begin() + static_cast<std::ptrdiff_t>(i)) {
                _problems.error(_table.file(), 1, header[i], "the column appears twice");
                good = false;
            }
        }
        for (const FieldDefinition &field : _definition.fields) {
            // Only required columns must be present; an optional one may be left out of the file.
            if (field.required && std::find(header.begin(), header.end(), field.name) == header.end()) {
                _problems.error(_table.file(), 1, field.name, "a required column is missing");
                good = false;
            }
        }
        return good;
    }

    void checkRows(const std::vector<CsvRecord> &records, std::size_t columns, const ProgressReport &progress)
    {
        constexpr std::size_t kRowsBetweenReports = 10'000;
        // Columns are looked up once here, not again for each row. Fields whose column the file
        // lacks drop out, so the row loop never meets them.
        std::vector<std::pair<const FieldDefinition *, std::size_t>> fields;
        for (const FieldDefinition &field : _definition.fields) {
            if (const auto column = _table.column(field.name))
                fields.emplace_back(&field, *column);
        }
        // Per field, the values met so far and the line of the first use. The keys are views into
        // the records and the definition, so neither may change while this map is in use.
        std::unordered_map<std::string_view, std::unordered_map<std::string_view, std::size_t>> seen;
        for (std::size_t row = 0; row < records.size(); ++row) {
            const CsvRecord &record = records[row];
            if (progress && row % kRowsBetweenReports == 0)
                progress("checking " + _table.file(), row, records.size());
            // A row of another length is skipped whole: its values may have shifted to other
            // columns, and record.fields[column] could lie past its end.
            if (record.fields.size() != columns) {
                _problems.error(_table.file(), record.line, {},
                                std::to_string(record.fields.size()) + " fields where the header has " +
                                    std::to_string(columns));
                continue;
            }
            for (const auto &[field, column] : fields) {
                const std::string &value = record.fields[column];
                // An empty value means none, so it is tested only against "required" and never
                // counts as a duplicate.
                if (value.empty()) {
                    if (field->required)
                        _problems.error(_table.file(), record.line, field->name, "a value is required");
                    continue;
                }
                if (const auto problem = valueProblem(*field, value)) {
                    _problems.error(_table.file(), record.line, field->name, *problem);
                    continue;
                }
                if (field->unique) {
                    auto [earlier, fresh] = seen[field->name].emplace(value, record.line);
                    if (!fresh)
                        _problems.error(_table.file(), record.line, field->name,
                                        shown(value) + " is already used on line " + std::to_string(earlier->second));
                }
            }
        }
    }

private:
    const TableDefinition &_definition;
    const Table &_table;
    Problems &_problems;
};

} // namespace

// Tests the 8-4-4-4-12 layout with hex digits in either case. The version and variant digits are
// not looked at.
bool isUuid(std::string_view text)
{
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !isHex(text[i]))
            return false;
    }
    return true;
}

// Returns the first problem found, so a value gets at most one message, with the allowed list
// tested before type and format. A type or format not named here adds no test of its own.
std::optional<std::string> valueProblem(const FieldDefinition &field, std::string_view value)
{
    if (!field.allowed.empty() && std::find(field.allowed.begin(), field.allowed.end(), value) == field.allowed.end())
        return shown(value) + " is not one of " + joined(field.allowed);
    if (field.type == "number" && !isNumber(value))
        return shown(value) + " is not a number";
    if (field.type == "integer" && !isInteger(value))
        return shown(value) + " is not a whole number";
    if (field.type == "boolean" && value != "true" && value != "false")
        return shown(value) + " is not true or false";
    if (field.type == "date" && !isDate(value))
        return shown(value) + " is not a date (YYYY-MM-DD)";
    if (field.type == "datetime" && !isDateTime(value))
        return shown(value) + " is not a date and time (YYYY-MM-DDTHH:MM:SSZ)";
    if (field.type == "time" && !isTime(value))
        return shown(value) + " is not a time (HH:MM:SS)";
    if (field.format == "uuid" && !isUuid(value))
        return shown(value) + " is not a UUID";
    if (field.format == "email" && !isEmail(value))
        return shown(value) + " is not an e-mail address";
    if (field.format == "uri" && !isUri(value))
        return shown(value) + " is not a URI";
    return std::nullopt;
}

Table::Table(std::string file, CsvTable csv) : _file(std::move(file)), _csv(std::move(csv)) {}

std::optional<std::size_t> Table::column(std::string_view name) const
{
    const auto found = std::find(_csv.header.begin(), _csv.header.end(), name);
    if (found == _csv.header.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - _csv.header.begin());
}

// A row shorter than the header also gives an empty view instead of reading past its end. The row
// itself is not checked and must be below size(). The view points into this table and lasts no
// longer than its data.
std::string_view Table::value(std::size_t row, std::string_view name) const
{
    const auto index = column(name);
    const auto &fields = _csv.records[row].fields;
    return index && *index < fields.size() ? std::string_view(fields[*index]) : std::string_view();
}

// A name that was not in the request throws std::out_of_range.
const Table &CheckedPackage::table(const std::string &name) const
{
    return _tables.at(name);
}

CheckedPackage checkPackage(const PackageSource &source, const PackageDefinition &definition, const PackageRequest &request,
                            Problems &problems, const ProgressReport &progress)
{
    CheckedPackage package;
    checkVersion(source, problems);
    for (const std::string &file : source.csvFiles()) {
        const TableDefinition *table = definition.tableAtPath(file);
        // The null test must come first, since table->name is read after it. These files get only
        // a note: a package may carry more than the request needs.
        if (!table || std::find(request.tables.begin(), request.tables.end(), table->name) == request.tables.end())
            problems.note(file, 0, {}, table ? "not used for centres, ignored" : "not a table of HSDS 3.0, ignored");
    }
    for (std::size_t i = 0; i < request.tables.size(); ++i) {
        const TableDefinition &tableDefinition = definition.table(request.tables[i]);
        if (progress)
            progress("reading " + tableDefinition.path, i, request.tables.size());
        const auto text = source.read(tableDefinition.path);
        // A std::map does not move its elements, so this reference stays valid while the table is
        // filled.
        Table &table = package._tables[tableDefinition.name];
        // The empty table goes in before anything can fail. Each early continue below then leaves
        // an entry with the standard columns and no rows, and the lookups by name further on still
        // succeed.
        table = Table(tableDefinition.path, CsvTable{tableDefinition.fieldNames(), {}});
        if (!text) {
            const bool required = std::find(request.requiredTables.begin(), request.requiredTables.end(),
                                            tableDefinition.name) != request.requiredTables.end();
            if (required)
                problems.error(tableDefinition.path, 0, {}, "the file is missing");
            else
                problems.note(tableDefinition.path, 0, {}, "absent: no " + tableDefinition.name + " records");
            continue;
        }
        CsvTable csv;
        try {
            csv = readCsv(*text);
        } catch (const CsvError &error) {
            // A file that cannot be parsed costs only its own table; the loop goes on to the next.
            problems.error(tableDefinition.path, error.line(), {}, error.what());
            continue;
        }
        // Checked under a separate name and moved into the package only if the header is good. Row
        // errors do not prevent the move.
        Table read(tableDefinition.path, std::move(csv));
        TableChecker checker(tableDefinition, read, problems);
        if (!checker.checkHeader(read.header()))
            continue;
        checker.checkRows(read.records(), read.header().size(), progress);
        table = std::move(read);
    }
    if (progress)
        progress("checking links", request.tables.size(), request.tables.size());
    // Foreign keys between the tables read; a link to a table not read is not followed.
    for (const std::string &name : request.tables) {
        const Table &table = package._tables.at(name);
        for (const ForeignKey &key : definition.table(name).foreignKeys) {
            const auto target = package._tables.find(key.resource);
            // The key is skipped when its target was not requested or when this file has no such
            // column.
            if (target == package._tables.end() || !table.column(key.field))
                continue;
            // Collected once per key, so each row's link is a single lookup and not a search of
            // the target table. An absent optional file counts as a table without ids, so
            // well-formed links to it are reported.
            std::unordered_set<std::string_view> ids;
            for (std::size_t row = 0; row < target->second.size(); ++row)
                ids.insert(target->second.value(row, "id"));
            // The name is built from the table that holds the link, not the one it points to, and
            // must match the request's "table.field" spelling exactly.
            const bool followed = !request.linksNotFollowed.contains(name + "." + key.field);
            for (std::size_t row = 0; row < table.size(); ++row) {
                const std::string_view value = table.value(row, key.field);
                // Empty means no link. A value that is not a UUID is passed over here because its
                // form is a matter for valueProblem.
                if (value.empty() || !isUuid(value) || ids.contains(value))
                    continue;
                const std::string text = shown(value) + " is no " + key.resource + " of " + target->second.file();
                if (followed)
                    problems.error(table.file(), table.line(row), key.field, text);
                else
                    problems.note(table.file(), table.line(row), key.field, text + "; not used, so not needed");
            }
        }
    }
    return package;
}

} // namespace nestara::server::directory
