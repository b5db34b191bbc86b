/*
 * Turns the operator's rule text into lookups and resolves terms against them. parseMapping walks
 * the text line by line and fills a Mapping, which categoryOf later consults. City aliases are
 * stored under the folded form that normalCityName gives, so a caller must fold a name the same
 * way before looking it up. A faulty line is reported to Problems and skipped, so one pass covers
 * the whole text and the result holds the rules that could be read.
 */
#include "server/directory/mapping.h"

#include "server/directory/nestara_taxonomy.h"
#include "server/domain/persian_text.h"

#include <algorithm>
#include <cctype>

namespace nestara::server::directory {

namespace {

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

} // namespace

std::optional<std::string> Mapping::categoryOf(std::string_view code, std::string_view id) const
{
    // Tested before the rules, so a rule cannot override one of Nestara's own codes:
    // "nestara:category:bank" gives "bank" with an empty mapping. An unknown word after the prefix
    // falls through to the rules.
    if (code.starts_with(kCategoryTermPrefix) && isCategory(code.substr(kCategoryTermPrefix.size())))
        return std::string(code.substr(kCategoryTermPrefix.size()));
    for (const std::string_view key : {code, id}) {
        if (key.empty())
            continue;
        if (const auto found = termCategories.find(std::string(key)); found != termCategories.end())
            return found->second;
    }
    return std::nullopt;
}

std::string normalCityName(std::string_view name)
{
    std::string folded;
    // Folding makes "San-Jose" and "san jose" the same key, "sanjose". The cast matters because
    // std::tolower is undefined for negative values, which UTF-8 bytes can be as plain char.
    for (const char c : normalizePersian(name)) {
        if (c == ' ' || c == '-' || c == '\'')
            continue;
        folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return folded;
}

Mapping parseMapping(std::string_view text, const std::string &fileName, Problems &problems)
{
    Mapping mapping;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        // Both minimums handle a last line without a newline: the line then runs to the end of the
        // text, and nothing beyond it is removed.
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        // A '#' ends the rule wherever it stands, so no code, name or value can contain one.
        line = trimmed(line.substr(0, line.find('#')));
        if (line.empty())
            continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            problems.error(fileName, lineNumber, {}, "a rule is \"term CODE = CATEGORY\", \"city NAME = CITY\" or "
                                                     "\"otherwise = CATEGORY\"");
            continue;
        }
        const std::string_view left = trimmed(line.substr(0, equals));
        const std::string value(trimmed(line.substr(equals + 1)));
        const std::size_t space = left.find_first_of(" \t");
        const std::string_view kind = left.substr(0, space);
        // The key keeps its inner spaces: "city New York = X" has the kind "city" and the key "New
        // York". A bare "otherwise" leaves it empty.
        const std::string key(space == std::string_view::npos ? std::string_view() : trimmed(left.substr(space)));
        const bool wantsCategory = kind == "term" || kind == "otherwise";
        if (wantsCategory && !isCategory(value)) {
            problems.error(fileName, lineNumber, {}, "\"" + value + "\" is not a category: kindergarten, health, "
                                                                     "fertility, counseling, municipal, bank, "
                                                                     "recreation or education");
        } else if (kind == "otherwise" && key.empty()) {
            mapping.otherwise = value;
        } else if (kind == "term" && !key.empty()) {
            // A later rule for the same key replaces the earlier one.
            mapping.termCategories[key] = value;
        } else if (kind == "city" && !key.empty() && !value.empty()) {
            mapping.cityAliases[normalCityName(key)] = value;
        } else {
            problems.error(fileName, lineNumber, {}, "a rule is \"term CODE = CATEGORY\", \"city NAME = CITY\" or "
                                                     "\"otherwise = CATEGORY\"");
        }
    }
    return mapping;
}

} // namespace nestara::server::directory
