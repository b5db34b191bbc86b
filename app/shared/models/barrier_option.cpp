/*
 * Decodes one barrier, reading both texts before the object is built, so a failed read constructs
 * nothing.
 */
#include "app/shared/models/barrier_option.h"

#include "app/shared/models/json_text.h"

namespace nestara {

BarrierOption BarrierOption::fromJson(const platform::json::Json &json)
{
    QString key = requireText(json, "key");
    QString title = requireText(json, "title");
    return BarrierOption(std::move(key), std::move(title));
}

} // namespace nestara
