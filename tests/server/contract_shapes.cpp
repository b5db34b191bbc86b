/*
 * Describes each expected JSON value as a table of members and walks real values against those
 * tables, gathering readable failures instead of stopping at the first. Tables nest by pointer: an
 * array member refers to another Shape constant, so violations recurses from table to table and
 * lengthens the path as it descends. The referenced tables are namespace-scope constants, which
 * keeps those addresses valid for the whole run. arrayViolations applies the same walk to a value
 * that is itself an array.
 */
#include "tests/server/contract_shapes.h"

namespace nestara::test::contract {

namespace {

constexpr auto Int = Kind::Integer;
constexpr auto Num = Kind::Number;
constexpr auto Text = Kind::Text;
constexpr auto Bool = Kind::Boolean;
constexpr auto Optional = Presence::Optional;

// The member stores the address of `elements`, not a copy, so the argument must outlive the shape
// built from it. Passing a temporary Shape would leave a dangling pointer.
Member arrayOf(std::string key, const Shape &elements)
{
    return Member{std::move(key), Kind::Array, Presence::Required, &elements};
}

// The null element shape makes violations test items by kind instead of recursing: with Text,
// ["a", "b"] fits and ["a", 1] is reported at index 1.
Member arrayOfScalars(std::string key, Kind kind)
{
    return Member{std::move(key), Kind::Array, Presence::Required, nullptr, kind};
}

bool fits(const Json &value, Kind kind)
{
    switch (kind) {
    // Stricter than Number: 3 passes both, while 3.0 is held as floating point and passes only
    // Number.
    case Kind::Integer: return value.is_number_integer();
    case Kind::Number: return value.is_number();
    case Kind::Text: return value.is_string();
    case Kind::Boolean: return value.is_boolean();
    // Accepts a value of any type but null, for keys whose type is left open.
    case Kind::NotNull: return !value.is_null();
    case Kind::Array: return value.is_array();
    case Kind::Object: return value.is_object();
    }
    // Reached only by a value outside the enumerators. With no default label, a compiler can warn
    // when a new Kind is not handled here.
    return false;
}

// The words include their article because violations places them straight after "expected ".
const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::Integer: return "a JSON integer";
    case Kind::Number: return "a number";
    case Kind::Text: return "text";
    case Kind::Boolean: return "a boolean";
    case Kind::NotNull: return "a value";
    case Kind::Array: return "an array";
    case Kind::Object: return "an object";
    }
    return "?";
}

const Shape kPlanBarrier = {{"title", Text}};
const Shape kAction = {{"title", Text}, {"detail", Text}, {"target", Text, Optional}};
const Shape kCostLine = {{"title", Text}, {"monthly", Num}};
// `order` passes as a number or as text; only a missing or null value is reported.
const Shape kStageRow = {{"key", Text}, {"order", Kind::NotNull}, {"title", Text}, {"description", Text}};

} // namespace

const Shape kLogin = {{"access_token", Text}, {"is_new_user", Bool}};
const Shape kUser = {{"name", Text, Optional}};
// A null city_id fits, which is what sampleProfile produces when it is given no city.
const Shape kProfile = {{"city_id", Int, Optional},    {"marital_status", Text},   {"stage", Text},
                        {"children_count", Int},       {"monthly_income", Int},    {"housing_status", Text},
                        {"monthly_housing_cost", Int}, {"father_employment", Text}, {"mother_employment", Text},
                        {"has_insurance", Bool}};
const Shape kCity = {{"id", Int}, {"name", Text}, {"province", Text}, {"lat", Num}, {"lng", Num}};
const Shape kBarrierOption = {{"key", Text}, {"title", Text}};
const Shape kCenter = {{"id", Int},          {"category", Text},   {"name", Text},        {"address", Text},
                       {"phone", Text},      {"lat", Num},         {"lng", Num},          {"description", Text},
                       {"price_level", Int}, {"rating", Num},      {"verified", Bool},    {"distance_km", Num, Optional}};
const Shape kBenefit = {{"id", Int},           {"title", Text}, {"kind", Text},          {"organization", Text},
                        {"description", Text}, {"how_to_apply", Text}, {"link", Text}, {"monthly_value", Int},
                        {"one_time_value", Int}};
const Shape kArticle = {{"id", Int},      {"section", Text}, {"stage", Text, Optional}, {"title", Text},
                        {"summary", Text}, {"body", Text},   {"read_minutes", Int}};
const Shape kStory = {{"id", Int},   {"author_alias", Text},  {"topic", Text}, {"title", Text},
                      {"body", Text}, {"children_count", Int}, {"likes", Int}};
const Shape kOffer = {{"id", Int},           {"partner", Text},         {"category", Text},   {"title", Text},
                      {"description", Text}, {"discount_percent", Int}, {"min_children", Int}};
const Shape kMarketItem = {{"id", Int},       {"city_id", Int},   {"title", Text}, {"description", Text},
                           {"category", Text}, {"condition", Text}, {"mode", Text}, {"price", Int},
                           {"contact", Text}};
// The arrays are required even when there is nothing to list: [] fits because the element loop
// runs zero times, but null or a missing key is a violation.
const Shape kPlan = {{"request_id", Int},           arrayOf("barriers", kPlanBarrier), arrayOf("benefits", kBenefit),
                     arrayOf("services", kCenter),  arrayOf("offers", kOffer),        arrayOf("stories", kStory),
                     arrayOf("articles", kArticle), arrayOf("actions", kAction),      {"disclaimer", Text}};
// Integer and Num differ on purpose of checking: net_monthly_cost may be 12.5, while
// gross_monthly_cost of 12.5 is a violation.
const Shape kCalculation = {{"gross_monthly_cost", Int},
                            {"support_monthly_value", Int},
                            {"net_monthly_cost", Num},
                            {"share_of_income_percent", Kind::NotNull},
                            arrayOf("lines", kCostLine),
                            {"one_time_costs", Num},
                            {"one_time_support", Num},
                            arrayOfScalars("tips", Text),
                            arrayOf("benefits", kBenefit)};
// `current` may be null or absent, but `stages` must still be an array.
const Shape kJourney = {arrayOf("stages", kStageRow), {"current", Text, Optional}};
const Shape kJourneyStage = {{"title", Text, Optional},      {"description", Text},          arrayOfScalars("checklist", Text),
                             arrayOf("articles", kArticle), arrayOf("services", kCenter), arrayOf("benefits", kBenefit)};
const Shape kClubCard = {{"name", Text, Optional},
                         {"children_count", Int},
                         {"level", Text},
                         {"member_id", Kind::NotNull},
                         {"verify_code", Kind::NotNull}};

std::vector<std::string> violations(const Json &value, const Shape &shape, const std::string &path)
{
    // Stops with a single message. Without this, find on a non-object would yield end() and each
    // required member would be reported as missing.
    if (!value.is_object())
        return {path + ": expected an object"};
    std::vector<std::string> found;
    for (const Member &member : shape) {
        // The path grows by one step per level: "$", then "$.actions", then "$.actions[2]", then
        // "$.actions[2].target".
        const std::string at = path + "." + member.key;
        const auto it = value.find(member.key);
        // Absent and null are treated alike, so an optional member passes either way. The end()
        // test has to come first, because the iterator may not be dereferenced there.
        if (it == value.end() || it->is_null()) {
            if (member.presence == Presence::Required)
                found.push_back(at + ": missing or null");
            continue;
        }
        if (!fits(*it, member.kind)) {
            // The offending value is quoted: a request_id sent as text gives `$.request_id:
            // expected a JSON integer, got "7"`.
            found.push_back(at + ": expected " + kindName(member.kind) + ", got " + it->dump());
            // A value of the wrong kind has no elements worth walking, so one message per member
            // is enough.
            continue;
        }
        if (member.kind != Kind::Array)
            continue;
        for (std::size_t i = 0; i < it->size(); ++i) {
            const std::string elementPath = at + "[" + std::to_string(i) + "]";
            const Json &element = (*it)[i];
            // A set `elements` pointer takes precedence and elementKind is then ignored. The
            // recursive call receives the indexed path, so its messages are already complete and
            // are moved over unchanged.
            if (member.elements) {
                for (std::string &v : violations(element, *member.elements, elementPath))
                    found.push_back(std::move(v));
            } else if (!fits(element, member.elementKind)) {
                found.push_back(elementPath + ": expected " + kindName(member.elementKind));
            }
        }
    }
    return found;
}

// An empty array fits whatever the shape. Indexes start at zero directly after the root, as in
// "$[0].id: missing or null".
std::vector<std::string> arrayViolations(const Json &value, const Shape &shape, const std::string &path)
{
    if (!value.is_array())
        return {path + ": expected an array"};
    std::vector<std::string> found;
    for (std::size_t i = 0; i < value.size(); ++i) {
        for (std::string &v : violations(value[i], shape, path + "[" + std::to_string(i) + "]"))
            found.push_back(std::move(v));
    }
    return found;
}

} // namespace nestara::test::contract
