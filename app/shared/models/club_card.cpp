/*
 * Decodes the club card, turning identifiers sent as numbers into text.
 */
#include "app/shared/models/club_card.h"

#include "app/shared/models/json_text.h"

namespace nestara {

namespace pj = platform::json;

ClubCard ClubCard::fromJson(const pj::Json &json)
{
    ClubCard card;
    // Here requireObject rejects a reply that is not an object before the optional name is looked
    // up.
    card._name = optionalText(pj::requireObject(json), "name");
    card._childrenCount = pj::requireInt(json, "children_count");
    card._level = requireText(json, "level");
    card._memberId = requirePrintable(json, "member_id");
    card._verifyCode = requirePrintable(json, "verify_code");
    return card;
}

} // namespace nestara
