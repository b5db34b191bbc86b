/*
 * Decodes marketplace listings and encodes new ones. The two directions use separate types: a
 * draft has no id, and it carries the city and condition that a decoded listing drops.
 */
#include "app/shared/models/market_item.h"

#include "app/shared/models/json_text.h"

namespace nestara {

namespace pj = platform::json;

MarketItem MarketItem::fromJson(const pj::Json &json)
{
    MarketItem m;
    m._id = pj::requireInt(json, "id");
    // A listing without an integer city is refused even though the value is discarded.
    pj::requireInt(json, "city_id"); // checked, not kept
    m._title = requireText(json, "title");
    m._description = requireText(json, "description");
    m._category = requireText(json, "category");
    pj::requireString(json, "condition"); // checked, not kept
    m._mode = requireText(json, "mode");
    m._price = pj::requireInt(json, "price");
    m._contact = requireText(json, "contact");
    return m;
}

// Writes all eight keys whatever the draft holds; untouched fields go out as empty text or 0.
pj::Json MarketItemDraft::toJson() const
{
    pj::Json json = pj::Json::object();
    json["city_id"] = cityId;
    json["title"] = jsonText(title);
    json["description"] = jsonText(description);
    json["category"] = jsonText(category);
    json["condition"] = jsonText(condition);
    json["mode"] = jsonText(mode);
    json["price"] = price;
    json["contact"] = jsonText(contact);
    return json;
}

} // namespace nestara
