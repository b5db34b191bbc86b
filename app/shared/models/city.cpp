/*
 * Decodes one city; the values are gathered in locals first because City has no default
 * constructor and takes all four at once.
 */
#include "app/shared/models/city.h"

#include "app/shared/models/json_text.h"

namespace nestara {

namespace pj = platform::json;

City City::fromJson(const pj::Json &json)
{
    const auto id = pj::requireInt(json, "id");
    QString name = requireText(json, "name");
    pj::requireString(json, "province"); // checked, not kept
    const double lat = pj::requireDouble(json, "lat");
    const double lng = pj::requireDouble(json, "lng");
    return City(id, std::move(name), lat, lng);
}

} // namespace nestara
