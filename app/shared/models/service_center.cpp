/*
 * Decodes one centre of the directory from the service's JSON. A required field that fails to
 * decode throws out of the function, so a half-filled centre is never returned.
 */
#include "app/shared/models/service_center.h"

#include "app/shared/models/json_text.h"

namespace nestara {

namespace pj = platform::json;

ServiceCenter ServiceCenter::fromJson(const pj::Json &json)
{
    ServiceCenter c;
    c._id = pj::requireInt(json, "id");
    c._category = requireText(json, "category");
    c._name = requireText(json, "name");
    c._address = requireText(json, "address");
    c._phone = requireText(json, "phone");
    c._lat = pj::requireDouble(json, "lat");
    c._lng = pj::requireDouble(json, "lng");
    c._description = requireText(json, "description");
    c._priceLevel = pj::requireInt(json, "price_level");
    c._rating = pj::requireDouble(json, "rating");
    c._verified = pj::requireBool(json, "verified");
    // The one field read as optional: without a distance the centre is still valid.
    c._distanceKm = pj::optionalDouble(json, "distance_km");
    return c;
}

} // namespace nestara
