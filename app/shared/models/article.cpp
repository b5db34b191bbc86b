#include "app/shared/models/article.h"

#include "app/shared/models/json_text.h"

namespace nestara {

namespace pj = platform::json;

Article Article::fromJson(const pj::Json &json)
{
    Article a;
    pj::requireInt(json, "id"); // checked, not kept
    a._section = requireText(json, "section");
    pj::optionalString(json, "stage"); // text, null or absent; not kept
    a._title = requireText(json, "title");
    a._summary = requireText(json, "summary");
    a._body = requireText(json, "body");
    a._readMinutes = pj::requireInt(json, "read_minutes");
    return a;
}

} // namespace nestara
