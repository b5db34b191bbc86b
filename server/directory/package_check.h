#pragma once

// Reads the tables of a package that an import needs and checks every value against the package
// definition (required fields, UUIDs and other formats, numbers, dates, enumerations, unique ids,
// foreign keys) before anything is used. Every problem is reported, not only the first.

#include "server/directory/csv_reader.h"
#include "server/directory/package_source.h"
#include "server/directory/package_definition.h"
#include "server/directory/problems.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace nestara::server::directory {

// One table as read, its values found by column name.
class Table {
public:
    Table() = default;
    Table(std::string file, CsvTable csv);

    const std::string &file() const { return _file; }
    std::size_t size() const { return _csv.records.size(); }
    std::size_t line(std::size_t row) const { return _csv.records[row].line; }
    std::optional<std::size_t> column(std::string_view name) const;
    // The value in the row, empty when the column is absent (an empty value means none).
    std::string_view value(std::size_t row, std::string_view column) const;
    const std::vector<std::string> &header() const { return _csv.header; }
    const std::vector<CsvRecord> &records() const { return _csv.records; }

private:
    std::string _file;
    CsvTable _csv;
};

struct PackageRequest {
    std::vector<std::string> tables;         // read and checked; e.g. "service"
    std::vector<std::string> requiredTables; // a missing file of these is an error
    // Links ("table.field") the import never follows: one that leads nowhere is a note, not an error.
    std::set<std::string> linksNotFollowed;
};

// Told how far a long check has come.
using ProgressReport = std::function<void(std::string_view stage, std::size_t done, std::size_t total)>;

class CheckedPackage {
public:
    // A table of the request; an empty one when its optional file is absent.
    const Table &table(const std::string &name) const;

private:
    friend CheckedPackage checkPackage(const PackageSource &, const PackageDefinition &, const PackageRequest &, Problems &,
                                       const ProgressReport &);
    std::map<std::string, Table> _tables;
};

CheckedPackage checkPackage(const PackageSource &source, const PackageDefinition &definition, const PackageRequest &request,
                            Problems &problems, const ProgressReport &progress = {});

// The value's problem against its field, or none; `value` is not empty.
std::optional<std::string> valueProblem(const FieldDefinition &field, std::string_view value);

bool isUuid(std::string_view text);

} // namespace nestara::server::directory
