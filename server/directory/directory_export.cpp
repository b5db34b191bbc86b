#include "server/directory/directory_export.h"

#include "server/directory/csv_reader.h"
#include "server/directory/nestara_taxonomy.h"
#include "server/directory/package_spec.h"
#include "server/directory/uuid.h"

#include <charconv>
#include <ctime>
#include <fstream>
#include <set>
#include <stdexcept>

namespace nestara::server::directory {

namespace {

// HSDS requires a postal code; the service keeps none, and says so instead of inventing one.
constexpr const char *kNoPostalCode = "-";

// Rows of one table with the standard's columns in their order.
class TableWriter {
public:
    explicit TableWriter(const std::string &table) : _spec(hsdsSpec().table(table))
    {
        _text = csvLine(_spec.fieldNames());
    }

    void add(std::initializer_list<std::pair<std::string_view, std::string>> values)
    {
        std::vector<std::string> fields(_spec.fields.size());
        for (const auto &[name, value] : values) {
            for (std::size_t i = 0; i < _spec.fields.size(); ++i) {
                if (_spec.fields[i].name == name)
                    fields[i] = value;
            }
        }
        _text += csvLine(fields);
    }

    void into(std::map<std::string, std::string> &files) const { files[_spec.path] = _text; }

private:
    const TableSpec &_spec;
    std::string _text;
};

const City *cityOf(const std::vector<City> &cities, Id id)
{
    for (const City &city : cities) {
        if (city.id == id)
            return &city;
    }
    return nullptr;
}

void addTaxonomy(TableWriter &taxonomies, TableWriter &terms)
{
    const std::string taxonomy = nestaraTaxonomyId();
    taxonomies.add({{"id", taxonomy},
                    {"name", "Nestara"},
                    {"description", "Nestara's categories of service centres and the facts it keeps of a centre"}});
    const auto term = [&](const std::string &code, const std::string &name, const std::string &description) {
        terms.add({{"id", nestaraTermId(code)},
                   {"code", code},
                   {"name", name},
                   {"description", description},
                   {"taxonomy", "nestara"},
                   {"taxonomy_id", taxonomy}});
    };
    for (const std::string_view category : kCategories)
        term(categoryTermCode(category), std::string(category), "A Nestara centre of the category " + std::string(category));
    term(std::string(kCityTerm), "city", "The value is the id of the Nestara city the centre belongs to");
    term(std::string(kRatingTerm), "rating", "The value is the centre's rating from 0 to 5");
    term(std::string(kVerifiedTerm), "verified", "The value is true when Nestara has verified the centre");
    term(std::string(kPriceLevelTerm), "price level", "The value is the centre's price level from 1 (free) to 5");
    term(std::string(kCentreIdTerm), "centre id", "The value is the centre's number in the Nestara app");
}

void addAttributes(TableWriter &attributes, const DirectoryEntry &entry)
{
    const ServiceCenter &c = entry.center;
    const std::string &link = entry.keys.serviceAtLocation;
    const auto attribute = [&](const std::string &code, const std::string &value) {
        attributes.add({{"id", nestaraUuid("attribute " + link + " " + code)},
                        {"link_id", link},
                        {"taxonomy_term_id", nestaraTermId(code)},
                        {"link_type", "nestara"},
                        {"link_entity", "service_at_location"},
                        {"value", value}});
    };
    attribute(categoryTermCode(c.category), "");
    attribute(std::string(kCityTerm), std::to_string(c.cityId));
    attribute(std::string(kRatingTerm), exactNumber(c.rating));
    attribute(std::string(kVerifiedTerm), c.verified ? "true" : "false");
    attribute(std::string(kPriceLevelTerm), std::to_string(c.priceLevel));
    attribute(std::string(kCentreIdTerm), std::to_string(c.id));
}

} // namespace

std::string exactNumber(double value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string isoTime(std::int64_t unixSeconds)
{
    const std::time_t time = static_cast<std::time_t>(unixSeconds);
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::map<std::string, std::string> directoryPackage(const std::vector<DirectoryEntry> &entries,
                                                    const std::vector<City> &cities)
{
    TableWriter organizations("organization"), services("service"), locations("location"),
        atLocations("service_at_location"), addresses("address"), phones("phone"), taxonomies("taxonomy"),
        terms("taxonomy_term"), attributes("attribute");
    std::set<std::string> written;
    // Each organisation, service and location once, however many centres share it.
    const auto firstTime = [&written](const std::string &kind, const std::string &id) {
        return written.insert(kind + id).second;
    };
    for (const DirectoryEntry &entry : entries) {
        const ServiceCenter &c = entry.center;
        const HsdsKeys &k = entry.keys;
        const std::string organizationName = k.organizationName.empty() ? c.name : k.organizationName;
        if (firstTime("organization", k.organization))
            organizations.add({{"id", k.organization}, {"name", organizationName}, {"description", organizationName}});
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
            const City *city = cityOf(cities, c.cityId);
            if (!c.address.empty() && city)
                addresses.add({{"id", nestaraUuid("address " + k.location)},
                               {"location_id", k.location},
                               {"address_1", c.address},
                               {"city", city->name},
                               {"state_province", city->province},
                               {"postal_code", kNoPostalCode},
                               {"country", "IR"},
                               {"address_type", "physical"}});
        }
        atLocations.add({{"id", k.serviceAtLocation}, {"service_id", k.service}, {"location_id", k.location}});
        if (!c.phone.empty())
            phones.add({{"id", nestaraUuid("phone " + k.serviceAtLocation)},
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

void writePackage(const std::filesystem::path &folder, const std::map<std::string, std::string> &files)
{
    std::filesystem::create_directories(folder);
    for (const auto &[name, content] : files) {
        std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
        out << content;
        out.close();
        if (!out)
            throw std::runtime_error("cannot write " + (folder / name).string());
    }
}

} // namespace nestara::server::directory
