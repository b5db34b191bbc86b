#pragma once

// The HSDS records one centre becomes, the same in an exported package and in the HSDS API.

#include "server/domain/models.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nestara::server::directory {

// HSDS requires a postal code; the service keeps none, and says so instead of inventing one.
inline constexpr const char *kNoPostalCode = "-";
inline constexpr const char *kCountry = "IR";

struct CentreAttribute {
    std::string id;
    std::string termCode;
    std::string value;
};

// Nestara's facts of the centre as attributes of its service at location.
std::vector<CentreAttribute> centreAttributes(const DirectoryEntry &entry);
// Field name and value, in the standard's order.
using RecordFields = std::vector<std::pair<std::string, std::string>>;
// The centre's address as an HSDS address of its location; none without an address or city.
std::optional<RecordFields> addressRecord(const DirectoryEntry &entry, const std::vector<City> &cities);
std::string addressId(const HsdsKeys &keys);
std::string phoneId(const HsdsKeys &keys);
std::string organizationNameOf(const DirectoryEntry &entry);
const City *cityWithId(const std::vector<City> &cities, Id id);

// Shortest text that reads back as the same double.
std::string exactNumber(double value);
// Unix seconds as an HSDS date-time, and back; none when the text is not one.
std::string isoTime(std::int64_t unixSeconds);
std::optional<std::int64_t> unixTime(std::string_view isoDateTime);

} // namespace nestara::server::directory
