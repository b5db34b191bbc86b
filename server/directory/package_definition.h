#pragma once

// The tables of a tabular data package as its datapackage.json defines them: each field's type,
// format and constraints, and the foreign keys between tables. HSDS 3.0's own definition is built
// into the program (hsds/datapackage.json beside this file), so a package is checked against the
// standard rather than against whatever definition it brings.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nestara::server::directory {

struct FieldDefinition {
    std::string name;
    std::string type;   // string, number, integer, boolean, date, datetime, time
    std::string format; // uuid, email, uri or empty
    bool required = false;
    bool unique = false;
    std::vector<std::string> allowed; // empty: any value
};

struct ForeignKey {
    std::string field;
    std::string resource; // the referenced table; always its "id"
};

struct TableDefinition {
    std::string name; // e.g. "service"
    std::string path; // e.g. "services.csv"
    std::vector<FieldDefinition> fields;
    std::vector<ForeignKey> foreignKeys;

    const FieldDefinition *field(std::string_view fieldName) const;
    std::vector<std::string> fieldNames() const;
};

class PackageDefinition {
public:
    // Throws std::invalid_argument when the definition is not one.
    static PackageDefinition fromJson(const nlohmann::json &definition);

    const std::string &version() const { return _version; }
    const std::vector<TableDefinition> &tables() const { return _tables; }
    const TableDefinition &table(std::string_view name) const; // throws std::out_of_range
    const TableDefinition *tableAtPath(std::string_view path) const;

private:
    std::string _version;
    std::vector<TableDefinition> _tables;
};

// HSDS 3.0 as built into the program, and its datapackage.json as written into an export.
const PackageDefinition &hsdsDefinition();
std::string_view hsdsDefinitionText();
// The HSDS 3.0 API profile (OpenAPI), as the HSDS API serves it.
std::string_view hsdsApiProfileText();

// Whether a package's declared version is one this program reads: 3.0 or any 3.0.x.
bool isHsds30Version(std::string_view version);

} // namespace nestara::server::directory
