/*
 * Turns a datapackage.json into tables, fields and foreign keys that can be looked up by name or
 * path. hsdsDefinition feeds the embedded standard through fromJson on first use and shares that
 * one result afterwards. Lookups are linear searches that return pointers or references into the
 * definition, so they are valid only as long as it lives and is not changed.
 */
#include "server/directory/package_definition.h"

#include "server/directory/embedded_files.h"

#include <stdexcept>

namespace nestara::server::directory {

const FieldDefinition *TableDefinition::field(std::string_view fieldName) const
{
    for (const FieldDefinition &f : fields) {
        if (f.name == fieldName)
            return &f;
    }
    return nullptr;
}

std::vector<std::string> TableDefinition::fieldNames() const
{
    std::vector<std::string> names;
    for (const FieldDefinition &f : fields)
        names.push_back(f.name);
    return names;
}

PackageDefinition PackageDefinition::fromJson(const nlohmann::json &definition)
{
    // at() and get() throw when a key is missing or has the wrong type. Catching around the whole
    // read turns these into one std::invalid_argument, and no half-filled package gets out.
    try {
        PackageDefinition package;
        package._version = definition.at("version").get<std::string>();
        for (const auto &resource : definition.at("resources")) {
            TableDefinition table{resource.at("name").get<std::string>(), resource.at("path").get<std::string>(), {}, {}};
            const auto &schema = resource.at("schema");
            for (const auto &field : schema.at("fields")) {
                FieldDefinition column{field.at("name").get<std::string>(), field.at("type").get<std::string>(),
                                       field.value("format", std::string()), false, false, {}};
                // Constraints are optional, as is each entry in them: without them a field is
                // neither required nor unique and allows any value.
                if (const auto constraints = field.find("constraints"); constraints != field.end()) {
                    column.required = constraints->value("required", false);
                    column.unique = constraints->value("unique", false);
                    column.allowed = constraints->value("enum", std::vector<std::string>());
                }
                table.fields.push_back(std::move(column));
            }
            // A missing list means no links. "fields" must be a single string; a key over several
            // columns, written as an array, throws and rejects the definition.
            for (const auto &key : schema.value("foreignKeys", nlohmann::json::array()))
                table.foreignKeys.push_back(
                    ForeignKey{key.at("fields").get<std::string>(), key.at("reference").at("resource").get<std::string>()});
            package._tables.push_back(std::move(table));
        }
        return package;
    } catch (const nlohmann::json::exception &error) {
        throw std::invalid_argument(std::string("not a tabular data package definition: ") + error.what());
    }
}

// Throws for an unknown name, whereas tableAtPath returns null, because a package may well contain
// files the definition does not know.
const TableDefinition &PackageDefinition::table(std::string_view name) const
{
    for (const TableDefinition &t : _tables) {
        if (t.name == name)
            return t;
    }
    throw std::out_of_range("no table " + std::string(name) + " in the package definition");
}

const TableDefinition *PackageDefinition::tableAtPath(std::string_view path) const
{
    for (const TableDefinition &t : _tables) {
        if (t.path == path)
            return &t;
    }
    return nullptr;
}

std::string_view hsdsDefinitionText()
{
    return embeddedFile(hsdsStandardFiles(), "datapackage.json");
}

std::string_view hsdsApiProfileText()
{
    return embeddedFile(hsdsStandardFiles(), "openapi.json");
}

// Calls that arrive together on first use wait for a single parse. If parsing throws, nothing is
// kept and the next call tries again.
const PackageDefinition &hsdsDefinition()
{
    // Parsed once; read-only afterwards.
    static const PackageDefinition definition = PackageDefinition::fromJson(nlohmann::json::parse(hsdsDefinitionText()));
    return definition;
}

bool isHsds30Version(std::string_view version)
{
    // The point after "3.0" matters: "3.0.1" passes, while "3.01" and "3.1" do not.
    return version == "3.0" || version.starts_with("3.0.");
}

} // namespace nestara::server::directory
