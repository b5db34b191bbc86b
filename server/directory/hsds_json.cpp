/*
 * Shapes centres as nested JSON, one object for each service with its places inside it. The data
 * passes through two steps: byService cuts a list of entries into runs of the same service, and
 * serviceJson turns one run into an object, nesting the locations, phones and attributes of each
 * centre. Ids and attributes come from the same helpers as in the CSV export, so both forms name
 * the same records. The ordered JSON type keeps the fields in the order they are written here.
 */
#include "server/directory/hsds_json.h"

#include "server/directory/centre_records.h"
#include "server/directory/nestara_taxonomy.h"

#include <algorithm>

namespace nestara::server::directory {

namespace {

using Json = nlohmann::ordered_json;

// Carries the whole term along with its id, so a reader need not look it up elsewhere. A code
// without a known term is shown as its own name with an empty description.
Json attributeJson(const DirectoryEntry &entry, const CentreAttribute &attribute)
{
    const NestaraTerm *term = nestaraTerm(attribute.termCode);
    Json json = {{"id", attribute.id},
                 {"link_id", entry.keys.serviceAtLocation},
                 {"taxonomy_term_id", nestaraTermId(attribute.termCode)},
                 {"link_type", "nestara"},
                 {"link_entity", "service_at_location"},
                 {"value", attribute.value},
                 {"taxonomy_term",
                  {{"id", nestaraTermId(attribute.termCode)},
                   {"code", attribute.termCode},
                   {"name", term ? term->name : attribute.termCode},
                   {"description", term ? term->description : std::string()},
                   {"taxonomy", "nestara"},
                   {"taxonomy_id", nestaraTaxonomyId()}}}};
    return json;
}

Json locationJson(const DirectoryEntry &entry, const std::vector<City> &cities)
{
    const ServiceCenter &c = entry.center;
    // Made as an array from the start, so a location without an address gives [] and not null.
    Json addresses = Json::array();
    if (const auto address = addressRecord(entry, cities)) {
        Json record = Json::object();
        for (const auto &[name, value] : *address)
            record[name] = value;
        addresses.push_back(std::move(record));
    }
    return {{"id", entry.keys.location},
            {"location_type", "physical"},
            {"name", c.name},
            {"latitude", c.lat},
            {"longitude", c.lng},
            {"addresses", std::move(addresses)}};
}

// Phones and attributes are likewise empty arrays when the centre has none, so the fields are
// always there.
Json atLocationJson(const DirectoryEntry &entry, const std::vector<City> &cities)
{
    Json phones = Json::array();
    if (!entry.center.phone.empty())
        phones.push_back({{"id", phoneId(entry.keys)},
                          {"service_at_location_id", entry.keys.serviceAtLocation},
                          {"number", entry.center.phone},
                          {"type", "voice"}});
    Json attributes = Json::array();
    for (const CentreAttribute &attribute : centreAttributes(entry))
        attributes.push_back(attributeJson(entry, attribute));
    return {{"id", entry.keys.serviceAtLocation},
            {"service_id", entry.keys.service},
            {"location_id", entry.keys.location},
            {"phones", std::move(phones)},
            {"location", locationJson(entry, cities)},
            {"attributes", std::move(attributes)}};
}

} // namespace

// Expects at least one centre, all of the same service, as byService delivers them; an empty list
// has no first entry to read. The service and organisation fields come from the first centre.
nlohmann::ordered_json serviceJson(const std::vector<DirectoryEntry> &centres, const std::vector<City> &cities)
{
    const DirectoryEntry &first = centres.front();
    std::int64_t modified = 0;
    Json atLocations = Json::array();
    for (const DirectoryEntry &entry : centres) {
        // The service counts as changed when any of its centres did: times of 100 and 250 give
        // 250.
        modified = std::max(modified, entry.updatedAt);
        atLocations.push_back(atLocationJson(entry, cities));
    }
    const std::string organizationName = organizationNameOf(first);
    return {{"id", first.keys.service},
            {"organization_id", first.keys.organization},
            {"name", first.center.name},
            {"description", first.center.description},
            {"status", "active"},
            {"last_modified", isoTime(modified)},
            {"organization",
             {{"id", first.keys.organization}, {"name", organizationName}, {"description", organizationName}}},
            {"service_at_locations", std::move(atLocations)}};
}

// Each entry is compared only with the latest group, so entries of one service must be next to
// each other. Services A, A, B give two groups, but A, B, A give three, with A split. The order is
// kept, and an empty list gives no groups.
std::vector<std::vector<DirectoryEntry>> byService(std::vector<DirectoryEntry> entries)
{
    std::vector<std::vector<DirectoryEntry>> services;
    for (DirectoryEntry &entry : entries) {
        // Reading the front of the last group is valid because a new group receives its first
        // entry right after it is made.
        if (services.empty() || services.back().front().keys.service != entry.keys.service)
            services.emplace_back();
        services.back().push_back(std::move(entry));
    }
    return services;
}

} // namespace nestara::server::directory
