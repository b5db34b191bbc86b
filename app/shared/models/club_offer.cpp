/*
 * Decodes one partner offer, field by field, into a local object returned at the end.
 */
#include "app/shared/models/club_offer.h"

#include "app/shared/models/json_text.h"

namespace nestara {

namespace pj = platform::json;

ClubOffer ClubOffer::fromJson(const pj::Json &json)
{
    ClubOffer o;
    pj::requireInt(json, "id"); // checked, not kept
    o._partner = requireText(json, "partner");
    o._category = requireText(json, "category");
    o._title = requireText(json, "title");
    // An offer without a text description is refused, although ClubOffer has no accessor for it.
    pj::requireString(json, "description"); // checked, not kept
    o._discountPercent = pj::requireInt(json, "discount_percent");
    o._minChildren = pj::requireInt(json, "min_children");
    return o;
}

} // namespace nestara
