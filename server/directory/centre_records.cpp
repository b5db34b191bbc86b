/*
 * Turns a directory entry into the pieces of its HSDS records: attributes, address, ids, names,
 * numbers and times. The functions keep no state, and the ids are derived with nestaraUuid from
 * the entry's HSDS keys, so a record and a reference to it can work out the same id separately. A
 * lookup that finds nothing gives a null pointer, and text that does not parse gives an empty
 * optional, not an exception.
 */
#include "server/directory/centre_records.h"

#include "server/directory/nestara_taxonomy.h"
#include "server/directory/uuid.h"

#include <charconv>
#include <cstdio>
#include <ctime>

namespace nestara::server::directory {

std::vector<CentreAttribute> centreAttributes(const DirectoryEntry &entry)
{
    const ServiceCenter &c = entry.center;
    const std::string &link = entry.keys.serviceAtLocation;
    std::vector<CentreAttribute> attributes;
    const auto add = [&](std::string code, std::string value) {
        // Braces evaluate their items from left to right, so the id is built from code before code
        // is moved from. Parentheses would not promise that order.
        attributes.push_back(CentreAttribute{nestaraUuid("attribute " + link + " " + code), std::move(code),
                                             std::move(value)});
    };
    add(categoryTermCode(c.category), "");
    add(std::string(kCityTerm), std::to_string(c.cityId));
    add(std::string(kRatingTerm), exactNumber(c.rating));
    add(std::string(kVerifiedTerm), c.verified ? "true" : "false");
    add(std::string(kPriceLevelTerm), std::to_string(c.priceLevel));
    add(std::string(kCentreIdTerm), std::to_string(c.id));
    return attributes;
}

std::optional<RecordFields> addressRecord(const DirectoryEntry &entry, const std::vector<City> &cities)
{
    const City *city = cityWithId(cities, entry.center.cityId);
    if (!city || entry.center.address.empty())
        return std::nullopt;
    return RecordFields{{"id", addressId(entry.keys)},
                        {"location_id", entry.keys.location},
                        {"address_1", entry.center.address},
                        {"city", city->name},
                        {"state_province", city->province},
                        {"postal_code", kNoPostalCode},
                        {"country", kCountry},
                        {"address_type", "physical"}};
}

std::string addressId(const HsdsKeys &keys)
{
    // The leading word keeps an address's id apart from ids derived from the same key for
    // something else.
    return nestaraUuid("address " + keys.location);
}

std::string phoneId(const HsdsKeys &keys)
{
    return nestaraUuid("phone " + keys.serviceAtLocation);
}

std::string organizationNameOf(const DirectoryEntry &entry)
{
    return entry.keys.organizationName.empty() ? entry.center.name : entry.keys.organizationName;
}

const City *cityWithId(const std::vector<City> &cities, Id id)
{
    for (const City &city : cities) {
        if (city.id == id)
            return &city;
    }
    return nullptr;
}

std::string exactNumber(double value)
{
    char text[32];
    // Without a precision, to_chars gives the shortest exact form, such as 4.5. It writes no
    // terminating zero, so the end comes from result.ptr.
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

std::optional<std::int64_t> unixTime(std::string_view text)
{
    // YYYY-MM-DD, optionally THH:MM:SS with a fraction, in UTC ("Z" or none).
    std::tm utc{};
    int consumed = 0;
    const std::string copy(text);
    // %n stores how many characters were read: 2024-1-5 gives three numbers but only 8 characters,
    // so it is refused.
    if (std::sscanf(copy.c_str(), "%4d-%2d-%2d%n", &utc.tm_year, &utc.tm_mon, &utc.tm_mday, &consumed) != 3 ||
        consumed != 10)
        return std::nullopt;
    std::string_view rest = text.substr(10);
    if (!rest.empty()) {
        // The length is checked first, because offset 11 lies past the date and its T, and rest[3]
        // and rest[6] are the colons of T08:30:00.
        if (rest.size() < 9 || rest[0] != 'T' ||
            std::sscanf(copy.c_str() + 11, "%2d:%2d:%2d", &utc.tm_hour, &utc.tm_min, &utc.tm_sec) != 3 ||
            rest[3] != ':' || rest[6] != ':')
            return std::nullopt;
        rest.remove_prefix(9);
        if (rest.starts_with('.')) {
            rest.remove_prefix(1);
            while (!rest.empty() && rest.front() >= '0' && rest.front() <= '9')
                rest.remove_prefix(1);
        }
        if (rest != "Z" && !rest.empty())
            return std::nullopt;
    }
    if (utc.tm_mon < 1 || utc.tm_mon > 12 || utc.tm_mday < 1 || utc.tm_mday > 31 || utc.tm_hour > 23 ||
        utc.tm_min > 59 || utc.tm_sec > 60)
        return std::nullopt;
    // A tm counts years from 1900 and months from 0, so 2024-03 becomes 124 and 2. timegm then
    // reads the fields as UTC, whatever the local time zone.
    utc.tm_year -= 1900;
    utc.tm_mon -= 1;
    return static_cast<std::int64_t>(timegm(&utc));
}

} // namespace nestara::server::directory
