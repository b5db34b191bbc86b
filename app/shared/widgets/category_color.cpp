/*
 * Picks a category's colour by its table position, so reordering the table changes colours.
 */
#include "app/shared/widgets/category_color.h"

#include "app/core/theme/app_theme.h"
#include "app/shared/models/service_category.h"

namespace nestara {

Color categoryColor(const QString &category)
{
    const auto position = std::size_t(serviceCategoryPosition(category));
    // With seven colours, "education" at position 7 wraps to 0 and shares the colour of
    // "kindergarten".
    return kStandardCategoryColors[position % kStandardCategoryColors.size()];
}

} // namespace nestara
