/*
 * Turns a JSON data package definition into tables of fields and foreign keys, then answers
 * lookups on them by name or path. The built-in HSDS definition is parsed through the same route
 * on the first call to hsdsSpec() and shared from then on. Lookups are linear scans that return
 * pointers or references into the spec's own vectors, so results last only as long as the spec
 * they came from.
 */
#include "server/directory/package_spec.h"

#include "server/directory/embedded_files.h"

#include <stdexcept>

namespace nestara::server::directory {

// Returns null for an unknown field, so callers can test for a column.
const FieldSpec *TableSpec::field(std::string_view fieldName) const
{
    for (const FieldSpec &f : fields) {
        if (f.name == fieldName)
            return &f;
    }
    return nullptr;
}

std::vector<std::string> TableSpec::fieldNames() const
{
    std::vector<std::string> names;
    for (const FieldSpec &f : fields)
        names.push_back(f.name);
    return names;
}

PackageSpec PackageSpec::fromJson(const nlohmann::json &definition)
{
    try {
        PackageSpec spec;
        // at() throws on a missing key, so version, resources and each table's name, path and
        // schema are mandatory; the handler below turns that into invalid_argument.
        spec._version = definition.at("version").get<std::string>();
        for (const auto &resource : definition.at("resources")) {
            TableSpec table{resource.at("name").get<std::string>(), resource.at("path").get<std::string>(), {}, {}};
            const auto &schema = resource.at("schema");
            for (const auto &field : schema.at("fields")) {
                FieldSpec spec{field.at("name").get<std::string>(), field.at("type").get<std::string>(),
                               field.value("format", std::string()), false, false, {}};
                if (const auto constraints = field.find("constraints"); constraints != field.end()) {
                    // Absent constraints leave a field optional, not unique and open to any value.
                    spec.required = constraints->value("required", false);
                    spec.unique = constraints->value("unique", false);
                    spec.allowed = constraints->value("enum", std::vector<std::string>());
                }
                table.fields.push_back(std::move(spec));
            }
            // Each key's fields entry must be a single string; a composite key written as an array
            // fails the conversion and rejects the whole definition.
            for (const auto &key : schema.value("foreignKeys", nlohmann::json::array()))
                table.foreignKeys.push_back(
                    ForeignKey{key.at("fields").get<std::string>(), key.at("reference").at("resource").get<std::string>()});
            spec._tables.push_back(std::move(table));
        }
        return spec;
    } catch (const nlohmann::json::exception &error) {
        throw std::invalid_argument(std::string("not a tabular data package definition: ") + error.what());
    }
}

const TableSpec &PackageSpec::table(std::string_view name) const
{
    for (const TableSpec &t : _tables) {
        if (t.name == name)
            return t;
    }
    // An unknown table name throws, whereas tableAtPath() returns null for an unknown path.
    throw std::out_of_range("no table " + std::string(name) + " in the package definition");
}

const TableSpec *PackageSpec::tableAtPath(std::string_view path) const
{
    for (const TableSpec &t : _tables) {
        if (t.path == path)
            return &t;
    }
    return nullptr;
}

std::string_view hsdsDefinitionText()
{
    return embeddedFile(hsdsStandardFiles(), "datapackage.json");
}

const PackageSpec &hsdsSpec()
{
    // Parsed once; read-only afterwards.
    static const PackageSpec spec = PackageSpec::fromJson(nlohmann::json::parse(hsdsDefinitionText()));
    return spec;
}

bool isHsds30Version(std::string_view version)
{
    // The trailing dot matters: 3.0.1 matches, 3.01 does not.
    return version == "3.0" || version.starts_with("3.0.");
}

} // namespace nestara::server::directory
