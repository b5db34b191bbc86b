/*
 * Turns string lists and eligibility rules into JSON text for a single column and back, and works
 * out how long a client over an attempt limit must wait. Each encoder and its decoder must agree
 * on key names and types, because text already stored is read by the same decoder. The wait
 * depends only on its arguments, so the caller supplies the count and the clock.
 */
#include "server/storage/store_rows.h"

#include <nlohmann/json.hpp>

namespace nestara::server::rows {

using Json = nlohmann::json;

std::string encodeList(const std::vector<std::string> &values)
{
    return Json(values).dump();
}

std::vector<std::string> decodeList(const std::string &text)
{
    // An empty list is stored as "[]"; an empty string is not JSON and throws here.
    return Json::parse(text).get<std::vector<std::string>>();
}

std::string encodeRule(const EligibilityRule &rule)
{
    Json json = {
        {"marital_statuses", rule.maritalStatuses},
        {"min_children", rule.minChildren},
        {"max_monthly_income", rule.maxMonthlyIncome},
        {"housing_statuses", rule.housingStatuses},
        {"stages", rule.stages},
        {"mother_employments", rule.motherEmployments},
    };
    // An unset limit is written as null rather than left out, since decodeRule reads keys with
    // at(), which throws when one is missing.
    json["max_children"] = rule.maxChildren ? Json(*rule.maxChildren) : Json(nullptr);
    json["has_insurance"] = rule.hasInsurance ? Json(*rule.hasInsurance) : Json(nullptr);
    return json.dump();
}

EligibilityRule decodeRule(const std::string &text)
{
    const Json json = Json::parse(text);
    EligibilityRule rule;
    rule.maritalStatuses = json.at("marital_statuses").get<std::vector<std::string>>();
    rule.minChildren = json.at("min_children").get<int>();
    rule.maxMonthlyIncome = json.at("max_monthly_income").get<std::int64_t>();
    rule.housingStatuses = json.at("housing_statuses").get<std::vector<std::string>>();
    rule.stages = json.at("stages").get<std::vector<std::string>>();
    rule.motherEmployments = json.at("mother_employments").get<std::vector<std::string>>();
    if (!json.at("max_children").is_null())
        rule.maxChildren = json.at("max_children").get<int>();
    if (!json.at("has_insurance").is_null())
        rule.hasInsurance = json.at("has_insurance").get<bool>();
    return rule;
}

} // namespace nestara::server::rows

namespace nestara::server {

std::optional<std::chrono::seconds> waitForAttempt(const AttemptCount &attempts, std::size_t limit,
                                                   std::chrono::seconds window, std::int64_t now)
{
    // With limit 10, window 900, oldest 1000 and now 1600, a count of 9 passes and 10 waits 1000 +
    // 900 - 1600 = 300 seconds.
    if (attempts.count < static_cast<std::int64_t>(limit))
        return std::nullopt;
    // Rounded up to at least a second, so a client that waits exactly this long is let in.
    return std::chrono::seconds(std::max<std::int64_t>(1, attempts.oldest + window.count() - now));
}

} // namespace nestara::server
