#pragma once

// Nestara's own taxonomy in a package: what HSDS has no column for travels as attributes that
// link a service at a location to one of these terms, the standard's way of adding facts.
//   nestara:category:<category>  the centre's category (no value)
//   nestara:city                 value: the id of the Nestara city
//   nestara:rating               value: 0 to 5, one decimal
//   nestara:verified             value: true or false
//   nestara:price-level          value: 1 (free or cheapest) to 5
//   nestara:centre-id            value: the centre's number in the app, kept when free

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace nestara::server::directory {

inline constexpr std::array<std::string_view, 8> kCategories = {
    "kindergarten", "health", "fertility", "counseling", "municipal", "bank", "recreation", "education"};

inline constexpr std::string_view kCategoryTermPrefix = "nestara:category:";
inline constexpr std::string_view kCityTerm = "nestara:city";
inline constexpr std::string_view kRatingTerm = "nestara:rating";
inline constexpr std::string_view kVerifiedTerm = "nestara:verified";
inline constexpr std::string_view kPriceLevelTerm = "nestara:price-level";
inline constexpr std::string_view kCentreIdTerm = "nestara:centre-id";
inline constexpr std::array<std::string_view, 5> kValueTerms = {kCityTerm, kRatingTerm, kVerifiedTerm,
                                                                 kPriceLevelTerm, kCentreIdTerm};

struct NestaraTerm {
    std::string code;
    std::string name;
    std::string description;
};

// Every term of the taxonomy, categories first.
const std::vector<NestaraTerm> &nestaraTerms();
const NestaraTerm *nestaraTerm(std::string_view code);
inline constexpr std::string_view kTaxonomyName = "Nestara";
inline constexpr std::string_view kTaxonomyDescription =
    "Nestara's categories of service centres and the facts it keeps of a centre";

bool isCategory(std::string_view category);
std::string categoryTermCode(std::string_view category);
// The stable id of a term of the taxonomy, and of the taxonomy itself.
std::string nestaraTermId(std::string_view code);
std::string nestaraTaxonomyId();

} // namespace nestara::server::directory
