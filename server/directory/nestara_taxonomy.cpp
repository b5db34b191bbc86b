/*
 * Builds Nestara's term list from the constants in the header and derives codes and ids from text.
 * A category's code is the shared prefix plus its name, the same form that Mapping::categoryOf
 * takes apart again. Ids come from nestaraUuid over a label and the code, so they need no stored
 * table.
 */
#include "server/directory/nestara_taxonomy.h"

#include "server/directory/uuid.h"

#include <algorithm>

namespace nestara::server::directory {

const std::vector<NestaraTerm> &nestaraTerms()
{
    // Built on the first call and kept, so the pointers nestaraTerm hands out stay valid while the
    // program runs.
    static const std::vector<NestaraTerm> terms = [] {
        std::vector<NestaraTerm> list;
        for (const std::string_view category : kCategories)
            list.push_back({categoryTermCode(category), std::string(category),
                            "A Nestara centre of the category " + std::string(category)});
        list.push_back({std::string(kCityTerm), "city", "The value is the id of the Nestara city the centre belongs to"});
        list.push_back({std::string(kRatingTerm), "rating", "The value is the centre's rating from 0 to 5"});
        list.push_back({std::string(kVerifiedTerm), "verified", "The value is true when Nestara has verified the centre"});
        list.push_back(
            {std::string(kPriceLevelTerm), "price level", "The value is the centre's price level from 1 (free) to 5"});
        list.push_back({std::string(kCentreIdTerm), "centre id", "The value is the centre's number in the Nestara app"});
        return list;
    }();
    return terms;
}

const NestaraTerm *nestaraTerm(std::string_view code)
{
    for (const NestaraTerm &term : nestaraTerms()) {
        if (term.code == code)
            return &term;
    }
    return nullptr;
}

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
    // The label is part of the name the id is made from; rewording it would break the stability of
    // ids already in use.
    return nestaraUuid("taxonomy term " + std::string(code));
}

std::string nestaraTaxonomyId()
{
    return nestaraUuid("taxonomy nestara");
}

} // namespace nestara::server::directory
