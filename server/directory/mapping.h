#pragma once

// The operator's mapping from a package's words to Nestara's: which taxonomy terms make which of
// the eight categories, and which address city names mean which Nestara city. A text file, one
// rule a line, '#' starts a comment:
//   term CODE-OR-ID = CATEGORY     e.g.  term BD-1800.2000 = health
//   city NAME = NESTARA-CITY       e.g.  city Teheran = تهران
//   otherwise = CATEGORY           the category of a service no mapped term reaches
// Nestara's own terms (nestara:category:...) always map to their category.

#include "server/directory/problems.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace nestara::server::directory {

struct Mapping {
    std::map<std::string, std::string> termCategories; // term code or id → category
    std::map<std::string, std::string> cityAliases;    // normalised name → Nestara city name
    std::optional<std::string> otherwise;

    // The category of a term, by its code first, then its id.
    std::optional<std::string> categoryOf(std::string_view code, std::string_view id) const;
};

// Problems go under `fileName` with their line.
Mapping parseMapping(std::string_view text, const std::string &fileName, Problems &problems);

// A city name with spelling differences folded away: Persian yeh and kaf, half-spaces, spaces,
// punctuation, Latin case.
std::string normalCityName(std::string_view name);

} // namespace nestara::server::directory
