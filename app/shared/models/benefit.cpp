/*
 * Decodes one benefit into a local object that reaches the caller only when every read has
 * succeeded.
 */
#include "app/shared/models/benefit.h"

#include "app/shared/models/json_text.h"

namespace nestara {

namespace pj = platform::json;

Benefit Benefit::fromJson(const pj::Json &json)
{
    Benefit b;
    pj::requireInt(json, "id"); // checked, not kept
    b._title = requireText(json, "title");
    b._kind = requireText(json, "kind");
    b._organization = requireText(json, "organization");
    b._description = requireText(json, "description");
    b._howToApply = requireText(json, "how_to_apply");
    // A benefit whose link is missing or not text fails here, before its two amounts are read.
    pj::requireString(json, "link"); // checked, not kept
    b._monthlyValue = pj::requireInt(json, "monthly_value");
    b._oneTimeValue = pj::requireInt(json, "one_time_value");
    return b;
}

} // namespace nestara
