#include "server/directory/nestara_taxonomy.h"

#include "server/directory/uuid.h"

#include <algorithm>

namespace nestara::server::directory {

bool isCategory(std::string_view category)
{
    return std::find(kCategories.begin(), kCategories.end(), category) != kCategories.end();
}

std::string categoryTermCode(std::string_view category)
{
    return std::string(kCategoryTermPrefix) + std::string(category);
}

std::string nestaraTermId(std::string_view code)
{
    return nestaraUuid("taxonomy term " + std::string(code));
}

std::string nestaraTaxonomyId()
{
    return nestaraUuid("taxonomy nestara");
}

} // namespace nestara::server::directory
