/*
 * Builds centres by joining the tables of an HSDS package around service_at_location.
 * readDirectory checks the package first and stops if there are errors; otherwise a CentreBuilder
 * walks the rows, follows their ids through a RowIndex for each link, and lets CityPlacer find the
 * city. Failures go into the shared Problems object instead of being thrown, and the walk goes on,
 * so one run reports the faults of all rows. A centre with an error is left out of the result, but
 * the others are still returned, so a caller must look at the problems before using them.
 */
#include "server/directory/directory_import.h"

#include "server/directory/nestara_taxonomy.h"
#include "server/domain/center_search.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace nestara::server::directory {

namespace {

// Persian first, English second. The table of other spellings is the other way round, with the
// Latin spelling first.
constexpr std::pair<std::string_view, std::string_view> kEnglishNames[] = {
    {"تهران", "Tehran"}, {"مشهد", "Mashhad"}, {"اصفهان", "Isfahan"}, {"شیراز", "Shiraz"}, {"تبریز", "Tabriz"},
    {"کرج", "Karaj"},    {"اهواز", "Ahvaz"},  {"قم", "Qom"},         {"رشت", "Rasht"},   {"یزد", "Yazd"},
};
// Other Latin spellings in common use.
constexpr std::pair<std::string_view, std::string_view> kOtherSpellings[] = {
    {"Teheran", "تهران"}, {"Esfahan", "اصفهان"}, {"Ahwaz", "اهواز"}, {"Ghom", "قم"}, {"Mashad", "مشهد"},
};

// Accepts only text that is a number from end to end: "12.5" gives 12.5, while "12 km", " 12",
// "+12" and empty text give nothing. The finite check is needed because from_chars also reads
// "inf" and "nan".
std::optional<double> numberOf(std::string_view text)
{
    double value = 0;
    const auto [ptr, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Rows of a table by the value of one of its columns, in file order.
class RowIndex {
public:
    // The keys are views and are not copied, so the text they refer to must outlive the index.
    RowIndex(const Table &table, std::string_view column)
    {
        for (std::size_t row = 0; row < table.size(); ++row) {
            const std::string_view key = table.value(row, column);
            // Rows with an empty cell are not indexed. Otherwise an empty link would match the
            // first row whose column is empty too.
            if (!key.empty())
                _rows[key].push_back(row);
        }
    }
    const std::vector<std::size_t> &rowsOf(std::string_view key) const
    {
        // Static, so that the reference returned for an unknown key stays valid after the call.
        static const std::vector<std::size_t> kNone;
        const auto found = _rows.find(key);
        return found == _rows.end() ? kNone : found->second;
    }
    // When several rows share the key, the one that comes first in the file wins.
    std::optional<std::size_t> first(std::string_view key) const
    {
        const auto &rows = rowsOf(key);
        return rows.empty() ? std::nullopt : std::optional(rows.front());
    }

private:
    std::unordered_map<std::string_view, std::vector<std::size_t>> _rows;
};

// Finds a city by id, by name or by distance. It holds pointers into the caller's list of cities,
// which must stay alive and unchanged as long as this object is used. Names are normalised both
// when stored and when looked up, so the two sides always compare in the same form.
class CityPlacer {
public:
    CityPlacer(const std::vector<City> &cities, const ImportSettings &settings) : _cities(cities), _settings(settings)
    {
        for (const City &city : cities) {
            _byName[normalCityName(city.name)] = &city;
            if (const std::string_view english = englishCityName(city.name); !english.empty())
                _byName[normalCityName(english)] = &city;
        }
        for (const auto &[spelling, persian] : kOtherSpellings)
            addAlias(spelling, persian);
        // Last, so an alias from the mapping replaces a built-in spelling of the same name. Since
        // the built-in names are already known, an alias may also point to one of them, such as
        // "Esfahan", and not just to the Persian name.
        for (const auto &[alias, persian] : settings.mapping.cityAliases)
            addAlias(alias, persian);
    }

    const City *byId(Id id) const
    {
        for (const City &city : _cities) {
            if (city.id == id)
                return &city;
        }
        return nullptr;
    }
    const City *byName(std::string_view name) const
    {
        const auto found = _byName.find(normalCityName(name));
        return found == _byName.end() ? nullptr : found->second;
    }
    // Starting from the radius means that a city farther away can never be chosen. With a radius
    // of 30 and cities at 12, 31 and 8 km, the first is taken, the second passed over and the
    // third replaces the first. A city exactly at the radius counts, and of two equally near the
    // later one wins. Null means none is in reach.
    const City *nearest(double lat, double lng) const
    {
        const City *best = nullptr;
        double bestKm = _settings.cityRadiusKm;
        for (const City &city : _cities) {
            const double km = distanceKm(lat, lng, city.lat, city.lng);
            if (km <= bestKm) {
                best = &city;
                bestKm = km;
            }
        }
        return best;
    }

private:
    // An alias for a city that is not in the list is skipped, so the built-in spellings may name
    // cities this service does not have.
    void addAlias(std::string_view alias, std::string_view persian)
    {
        if (const auto found = _byName.find(normalCityName(persian)); found != _byName.end())
            _byName[normalCityName(alias)] = found->second;
    }

    const std::vector<City> &_cities;
    const ImportSettings &_settings;
    std::unordered_map<std::string, const City *> _byName;
};

// What the attributes say of one record (a service at a location, or a service).
struct AttributeFacts {
    std::optional<std::string> category;      // from Nestara's term or a mapped one, first found
    std::map<std::string, std::string> values; // Nestara's value terms, by code
    std::size_t line = 0;                      // of the first value, for problems
};

// Makes one entry from each usable service_at_location row. It keeps references to the package's
// tables, the settings and the problems, and pointers to the cities, so all of them must outlive
// it.
class CentreBuilder {
public:
    CentreBuilder(const CheckedPackage &package, const std::vector<City> &cities, const ImportSettings &settings,
                  Problems &problems)
        : _services(package.table("service")), _organizations(package.table("organization")),
          _locations(package.table("location")), _atLocations(package.table("service_at_location")),
          _addresses(package.table("address")), _phones(package.table("phone")),
          _costs(package.table("cost_option")), _terms(package.table("taxonomy_term")),
          _attributes(package.table("attribute")), _serviceIndex(_services, "id"),
          _organizationIndex(_organizations, "id"), _locationIndex(_locations, "id"),
          _addressesOfLocation(_addresses, "location_id"), _phonesOfAtLocation(_phones, "service_at_location_id"),
          _phonesOfService(_phones, "service_id"), _phonesOfLocation(_phones, "location_id"),
          _costsOfService(_costs, "service_id"), _termIndex(_terms, "id"), _attributesOf(_attributes, "link_id"),
          _cities(cities, settings), _settings(settings), _problems(problems)
    {
    }

    std::vector<DirectoryEntry> build()
    {
        std::vector<DirectoryEntry> entries;
        // An upper bound, as a row gives at most one entry.
        entries.reserve(_atLocations.size());
        std::size_t inactive = 0;
        for (std::size_t row = 0; row < _atLocations.size(); ++row) {
            const auto service = _serviceIndex.first(_atLocations.value(row, "service_id"));
            const auto location = _locationIndex.first(_atLocations.value(row, "location_id"));
            if (!service || !location)
                continue; // a broken link, already reported
            // Only the exact text "active" passes; an empty status is left out and counted as
            // well.
            if (_services.value(*service, "status") != "active") {
                ++inactive;
                continue;
            }
            if (auto entry = centre(row, *service, *location))
                entries.push_back(std::move(*entry));
        }
        // A single note with the total, instead of one for each row, and without a line because it
        // concerns many.
        if (inactive > 0)
            _problems.note(_services.file(), 0, {},
                           std::to_string(inactive) + " services at locations left out: their service is not active");
        return entries;
    }

private:
    // Fills one entry from the joined rows. A missing coordinate, category or city only clears
    // `placed` and the work goes on, so that all the problems of a centre are reported together;
    // the entry is dropped at the end.
    std::optional<DirectoryEntry> centre(std::size_t row, std::size_t service, std::size_t location)
    {
        const std::size_t line = _atLocations.line(row);
        const std::string file = _atLocations.file();
        DirectoryEntry entry;
        HsdsKeys &keys = entry.keys;
        keys.serviceAtLocation = _atLocations.value(row, "id");
        keys.service = _services.value(service, "id");
        keys.location = _locations.value(location, "id");
        keys.organization = _services.value(service, "organization_id");
        if (const auto organization = _organizationIndex.first(keys.organization))
            keys.organizationName = _organizations.value(*organization, "name");

        ServiceCenter &c = entry.center;
        c.name = _services.value(service, "name");
        // Comes after the organisation's name is read, because that name stands in for a service
        // without one.
        if (c.name.empty())
            c.name = keys.organizationName;
        c.description = _services.value(service, "description");
        if (c.description.empty())
            c.description = _atLocations.value(row, "description");
        c.address = addressOf(keys.location);
        c.phone = phoneOf(keys.serviceAtLocation, keys.service, keys.location);

        // The service at the location comes before the service, so that what is said of the one
        // place wins over what is said of the service everywhere.
        const AttributeFacts facts = factsOf({keys.serviceAtLocation, keys.service});
        const auto lat = numberOf(_locations.value(location, "latitude"));
        const auto lng = numberOf(_locations.value(location, "longitude"));
        bool placed = true;
        // Both are needed: a latitude alone places nothing. Text that is not a plain number counts
        // as missing.
        if (!lat || !lng) {
            _problems.error(_locations.file(), _locations.line(location), "latitude",
                            "the location of \"" + c.name + "\" has no coordinates; a centre needs them");
            placed = false;
        } else {
            c.lat = *lat;
            c.lng = *lng;
        }

        // The mapping's "otherwise" category is used only when no attribute led to one. Without
        // either the centre is an error.
        const std::optional<std::string> category = facts.category ? facts.category : _settings.mapping.otherwise;
        if (!category) {
            _problems.error(file, line, "service_id",
                            "no taxonomy term of \"" + c.name + "\" is mapped to a category, and the mapping has no "
                                                                "\"otherwise\" rule");
            placed = false;
        } else {
            c.category = *category;
        }

        // Tried even when the coordinates are missing, because a city attribute or an address can
        // still settle it.
        const City *city = cityOf(facts, keys.location, lat, lng);
        if (!city) {
            _problems.error(file, line, "location_id",
                            "\"" + c.name + "\" is in no Nestara city: its address names none (add a \"city\" rule "
                                            "to the mapping) and no city is within " +
                                std::to_string(static_cast<int>(_settings.cityRadiusKm)) + " km");
            placed = false;
        } else {
            c.cityId = city->id;
        }

        // Has to come before readValues, which replaces this estimate when the centre has a price
        // level attribute of its own.
        c.priceLevel = priceLevelOf(keys.service);
        if (!readValues(facts, entry))
            placed = false;
        if (!placed)
            return std::nullopt;
        return entry;
    }

    // The first address of the location, the physical one when it has several.
    std::string addressOf(std::string_view locationId) const
    {
        std::optional<std::size_t> chosen;
        for (const std::size_t row : _addressesOfLocation.rowsOf(locationId)) {
            // The first row is taken at once and gives way only to a physical one when it is not
            // physical itself. For rows of type postal, physical, physical the second is chosen;
            // with no physical row the first stays.
            if (!chosen || (_addresses.value(row, "address_type") == "physical" &&
                            _addresses.value(*chosen, "address_type") != "physical"))
                chosen = row;
        }
        if (!chosen)
            return {};
        std::string address(_addresses.value(*chosen, "address_1"));
        if (const std::string_view second = _addresses.value(*chosen, "address_2"); !second.empty())
            address += "، " + std::string(second);
        return address;
    }

    std::string phoneOf(std::string_view atLocation, std::string_view service, std::string_view location) const
    {
        // From the most specific link to the most general: a phone of the service at this
        // location, then of the service, then of the location.
        for (const auto &[index, key] : {std::pair{&_phonesOfAtLocation, atLocation}, std::pair{&_phonesOfService, service},
                                         std::pair{&_phonesOfLocation, location}}) {
            if (const auto row = index->first(key))
                return std::string(_phones.value(*row, "number"));
        }
        return {};
    }

    // Free (1) without a cost option that asks an amount, else 2; Nestara's own attribute says more.
    int priceLevelOf(std::string_view service) const
    {
        for (const std::size_t row : _costsOfService.rowsOf(service)) {
            // An amount that is empty, not a number or zero does not count as a price: options of
            // "0" and "" leave the level at 1, and a further one of "50" makes it 2.
            if (const auto amount = numberOf(_costs.value(row, "amount")); amount && *amount > 0)
                return 2;
        }
        return 1;
    }

    // Gathers the attributes linked to the given ids. The order of the ids is their priority,
    // since the first value of a term and the first category found are kept and later ones
    // ignored.
    AttributeFacts factsOf(std::initializer_list<std::string_view> linkIds) const
    {
        AttributeFacts facts;
        for (const std::string_view linkId : linkIds) {
            for (const std::size_t row : _attributesOf.rowsOf(linkId)) {
                const std::string_view termId = _attributes.value(row, "taxonomy_term_id");
                const auto term = _termIndex.first(termId);
                // A term id without a row in the term table gives an empty code. The id itself
                // still goes to the mapping, which can have a rule for it.
                const std::string_view code = term ? _terms.value(*term, "code") : std::string_view();
                // Value terms carry data such as a rating, so they are kept apart and never
                // offered to the mapping as a category.
                if (std::find(kValueTerms.begin(), kValueTerms.end(), code) != kValueTerms.end()) {
                    facts.values.emplace(code, _attributes.value(row, "value"));
                    if (facts.line == 0)
                        facts.line = _attributes.line(row);
                } else if (!facts.category) {
                    // Runs again for each further term until one is mapped, so an unmapped term
                    // does not block those after it.
                    facts.category = _settings.mapping.categoryOf(code, termId);
                }
            }
        }
        return facts;
    }

    // Goes from the most explicit statement to the least: the city attribute, then the city named
    // in an address, then the nearest city by coordinates. Null when none of them gives a city.
    const City *cityOf(const AttributeFacts &facts, std::string_view locationId, std::optional<double> lat,
                       std::optional<double> lng) const
    {
        // An id that matches no city falls through to the address here, but readValues reports it
        // as an error, so such a centre is still left out.
        if (const auto id = facts.values.find(std::string(kCityTerm)); id != facts.values.end()) {
            Id cityId = 0;
            std::from_chars(id->second.data(), id->second.data() + id->second.size(), cityId);
            if (const City *city = _cities.byId(cityId))
                return city;
        }
        // Looks at all addresses of the location, not just the one shown as the centre's address,
        // and takes the first whose city is known.
        for (const std::size_t row : _addressesOfLocation.rowsOf(locationId)) {
            if (const City *city = _cities.byName(_addresses.value(row, "city")))
                return city;
        }
        return lat && lng ? _cities.nearest(*lat, *lng) : nullptr;
    }

    // Nestara's value attributes; a value out of its range is a problem.
    bool readValues(const AttributeFacts &facts, DirectoryEntry &entry) const
    {
        // One bad value does not end the loop, so each is reported. Good values are stored in the
        // entry meanwhile, which does no harm because centre() drops the entry when this returns
        // false.
        bool good = true;
        const auto bad = [&](std::string_view term, const std::string &value, const char *expected) {
            _problems.error(_attributes.file(), facts.line, "value",
                            std::string(term) + " \"" + value + "\" is not " + expected);
            good = false;
        };
        for (const auto &[code, value] : facts.values) {
            const auto number = numberOf(value);
            if (code == kRatingTerm) {
                if (!number || *number < 0 || *number > 5)
                    bad(code, value, "a rating from 0 to 5");
                else
                    entry.center.rating = *number;
            } else if (code == kVerifiedTerm) {
                if (value != "true" && value != "false")
                    bad(code, value, "true or false");
                else
                    entry.center.verified = value == "true";
            } else if (code == kPriceLevelTerm) {
                // Comparing with the floor rejects fractions: "3" and "3.0" are accepted, "2.5"
                // and "6" are not.
                if (!number || *number < 1 || *number > 5 || *number != std::floor(*number))
                    bad(code, value, "a price level from 1 to 5");
                else
                    entry.center.priceLevel = static_cast<int>(*number);
            } else if (code == kCentreIdTerm) {
                // The upper limit keeps the value where a double holds every whole number exactly,
                // and the range is checked before the cast, so the id is converted without loss.
                if (!number || *number < 1 || *number > 1e15 || *number != std::floor(*number))
                    bad(code, value, "a centre number");
                else
                    entry.preferredId = static_cast<Id>(*number);
            } else if (code == kCityTerm && (!number || !_cities.byId(static_cast<Id>(*number)))) {
                bad(code, value, "the id of a Nestara city");
            }
        }
        return good;
    }

    const Table &_services;
    const Table &_organizations;
    const Table &_locations;
    const Table &_atLocations;
    const Table &_addresses;
    const Table &_phones;
    const Table &_costs;
    const Table &_terms;
    const Table &_attributes;
    // Members are initialised in the order they are declared, and each index reads its table in
    // its constructor. The table references therefore have to stay above the indexes.
    RowIndex _serviceIndex;
    RowIndex _organizationIndex;
    RowIndex _locationIndex;
    RowIndex _addressesOfLocation;
    RowIndex _phonesOfAtLocation;
    RowIndex _phonesOfService;
    RowIndex _phonesOfLocation;
    RowIndex _costsOfService;
    RowIndex _termIndex;
    RowIndex _attributesOf;
    CityPlacer _cities;
    const ImportSettings &_settings;
    Problems &_problems;
};

} // namespace

// Compares the name exactly, without normalising it, and returns an empty view for a city not in
// the table.
std::string_view englishCityName(std::string_view persianName)
{
    for (const auto &[persian, english] : kEnglishNames) {
        if (persian == persianName)
            return english;
    }
    return {};
}

// The first list holds the same nine tables that CentreBuilder asks the package for, so the two
// have to change together.
PackageRequest importRequest()
{
    return PackageRequest{
        {"organization", "service", "location", "service_at_location", "address", "phone", "cost_option",
         "taxonomy_term", "attribute"},
        {"organization", "service", "location", "service_at_location"},
        {"location.organization_id", "phone.organization_id"},
    };
}

std::vector<DirectoryEntry> centresOf(const CheckedPackage &package, const std::vector<City> &cities,
                                      const ImportSettings &settings, Problems &problems)
{
    return CentreBuilder(package, cities, settings, problems).build();
}

std::vector<DirectoryEntry> readDirectory(const PackageSource &source, const std::vector<City> &cities,
                                          const ImportSettings &settings, Problems &problems,
                                          const ProgressReport &progress)
{
    const CheckedPackage package = checkPackage(source, hsdsDefinition(), importRequest(), problems, progress);
    // Looks at everything in `problems`, so errors recorded before this call also stop the import
    // here. Going on with broken tables would only add errors that follow from the first ones.
    if (problems.hasErrors())
        return {};
    return centresOf(package, cities, settings, problems);
}

} // namespace nestara::server::directory
