/*
 * Turns the centres into the files of an HSDS package held in memory, then writes them to a folder
 * as a separate step. One pass over the entries feeds a writer for each table: a shared
 * organisation, service or location gets its row at the first entry that names it, while each
 * entry gets its own service_at_location row. The taxonomy does not depend on the entries and is
 * added after the loop. The finished texts are then collected in a map by file path, which
 * writePackage puts on disk.
 */
#include "server/directory/directory_export.h"

#include "server/directory/centre_records.h"
#include "server/directory/csv_reader.h"
#include "server/directory/nestara_taxonomy.h"
#include "server/directory/package_definition.h"
#include "server/directory/uuid.h"

#include <fstream>
#include <set>
#include <stdexcept>

namespace nestara::server::directory {

namespace {

// Rows of one table with the standard's columns in their order.
class TableWriter {
public:
    explicit TableWriter(const std::string &table) : _definition(hsdsDefinition().table(table))
    {
        // The header goes in first, so a table without rows still becomes a CSV with its column
        // names.
        _text = csvLine(_definition.fieldNames());
    }

    void add(std::initializer_list<std::pair<std::string, std::string>> values) { add(RecordFields(values)); }
    // Places each value in the column of that name, whatever order the caller used. Columns
    // without a value stay empty, and a name the table does not define is dropped without an
    // error, so a misspelt name here shows only as an empty column.
    void add(const RecordFields &values)
    {
        std::vector<std::string> fields(_definition.fields.size());
        for (const auto &[name, value] : values) {
            for (std::size_t i = 0; i < _definition.fields.size(); ++i) {
                if (_definition.fields[i].name == name)
                    fields[i] = value;
            }
        }
        _text += csvLine(fields);
    }

    void into(std::map<std::string, std::string> &files) const { files[_definition.path] = _text; }

private:
    // A reference, not a copy: the definition has to outlive the writer.
    const TableDefinition &_definition;
    std::string _text;
};

// Writes every term of the taxonomy, used by a centre or not, so the term ids in the attribute
// table have a row to point to.
void addTaxonomy(TableWriter &taxonomies, TableWriter &terms)
{
    const std::string taxonomy = nestaraTaxonomyId();
    taxonomies.add({{"id", taxonomy}, {"name", std::string(kTaxonomyName)}, {"description", std::string(kTaxonomyDescription)}});
    for (const NestaraTerm &term : nestaraTerms())
        terms.add({{"id", nestaraTermId(term.code)},
                   {"code", term.code},
                   {"name", term.name},
                   {"description", term.description},
                   {"taxonomy", "nestara"},
                   {"taxonomy_id", taxonomy}});
}

// The link goes to the service at a location, not to the service, so centres that share a service
// keep their own values. The import looks under that id first.
void addAttributes(TableWriter &attributes, const DirectoryEntry &entry)
{
    for (const CentreAttribute &attribute : centreAttributes(entry))
        attributes.add({{"id", attribute.id},
                        {"link_id", entry.keys.serviceAtLocation},
                        {"taxonomy_term_id", nestaraTermId(attribute.termCode)},
                        {"link_type", "nestara"},
                        {"link_entity", "service_at_location"},
                        {"value", attribute.value}});
}

} // namespace

std::map<std::string, std::string> directoryPackage(const std::vector<DirectoryEntry> &entries,
                                                    const std::vector<City> &cities)
{
    TableWriter organizations("organization"), services("service"), locations("location"),
        atLocations("service_at_location"), addresses("address"), phones("phone"), taxonomies("taxonomy"),
        terms("taxonomy_term"), attributes("attribute");
    // The kind is part of the key, so an id that occurs in two tables does not suppress the row in
    // the second. For service S at locations L1 and L2 the result is one service row, two location
    // rows and two service_at_location rows.
    std::set<std::string> written;
    // Each organisation, service and location once, however many centres share it.
    const auto firstTime = [&written](const std::string &kind, const std::string &id) {
        return written.insert(kind + id).second;
    };
    for (const DirectoryEntry &entry : entries) {
        const ServiceCenter &c = entry.center;
        const HsdsKeys &k = entry.keys;
        const std::string organizationName = organizationNameOf(entry);
        if (firstTime("organization", k.organization))
            organizations.add({{"id", k.organization}, {"name", organizationName}, {"description", organizationName}});
        // The name, description and time of a shared service are those of the first entry that has
        // it, so the order of the entries matters.
        if (firstTime("service", k.service))
            services.add({{"id", k.service},
                          {"organization_id", k.organization},
                          {"name", c.name},
                          {"description", c.description},
                          {"status", "active"},
                          {"last_modified", isoTime(entry.updatedAt)}});
        if (firstTime("location", k.location)) {
            locations.add({{"id", k.location},
                           {"location_type", "physical"},
                           {"name", c.name},
                           {"latitude", exactNumber(c.lat)},
                           {"longitude", exactNumber(c.lng)}});
            // Tied to the location's first appearance, or a shared location would get the same
            // address again for each centre.
            if (const auto address = addressRecord(entry, cities))
                addresses.add(*address);
        }
        atLocations.add({{"id", k.serviceAtLocation}, {"service_id", k.service}, {"location_id", k.location}});
        if (!c.phone.empty())
            phones.add({{"id", phoneId(k)},
                        {"service_at_location_id", k.serviceAtLocation},
                        {"number", c.phone},
                        {"type", "voice"}});
        addAttributes(attributes, entry);
    }
    addTaxonomy(taxonomies, terms);

    std::map<std::string, std::string> files;
    files["datapackage.json"] = std::string(hsdsDefinitionText());
    for (const TableWriter *table :
         {&organizations, &services, &locations, &atLocations, &addresses, &phones, &taxonomies, &terms, &attributes})
        table->into(files);
    return files;
}

// Replaces files of the same name and leaves others in the folder alone. A failure stops at that
// file, and those written before it remain.
void writePackage(const std::filesystem::path &folder, const std::map<std::string, std::string> &files)
{
    std::filesystem::create_directories(folder);
    for (const auto &[name, content] : files) {
        std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
        out << content;
        // Closing flushes the buffer, so a full disk may show only now; the check has to come
        // after it. It also catches a file that could not be opened.
        out.close();
        if (!out)
            throw std::runtime_error("cannot write " + (folder / name).string());
    }
}

} // namespace nestara::server::directory
