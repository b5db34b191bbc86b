/*
 * Judges benefit rules against a family profile and filters benefit lists by barrier and
 * entitlement. Every condition of a rule must hold, and an unset condition passes.
 */
#include "server/domain/eligibility.h"

#include <algorithm>

namespace nestara::server {

namespace {

bool allows(const std::vector<std::string> &allowed, const std::string &value)
{
    return allowed.empty() || std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

bool isUnconditional(const EligibilityRule &rule)
{
    // Must cover every condition that isEligible() checks; one left out here would let a
    // conditional benefit through when there is no profile. For insurance the test is whether a
    // value is set, so a required false is still a condition.
    return rule.maritalStatuses.empty() && rule.minChildren == 0 && !rule.maxChildren && rule.maxMonthlyIncome == 0
        && rule.housingStatuses.empty() && rule.stages.empty() && !rule.hasInsurance
        && rule.motherEmployments.empty();
}

} // namespace

bool isEligible(const EligibilityRule &rule, const std::optional<FamilyProfile> &profile)
{
    if (!profile)
        return isUnconditional(rule);
    const FamilyProfile &p = *profile;
    // An income of 0 means "not given": an income ceiling cannot be confirmed, so it is not met.
    const bool incomeOk = rule.maxMonthlyIncome == 0 || (p.monthlyIncome > 0 && p.monthlyIncome <= rule.maxMonthlyIncome);
    // Both child limits are inclusive: a range of 2 to 3 admits 2 and 3. An insurance condition of
    // false admits only uninsured families.
    return allows(rule.maritalStatuses, p.maritalStatus) && p.childrenCount >= rule.minChildren
        && (!rule.maxChildren || p.childrenCount <= *rule.maxChildren) && incomeOk
        && allows(rule.housingStatuses, p.housingStatus) && allows(rule.stages, p.stage)
        && (!rule.hasInsurance || p.hasInsurance == *rule.hasInsurance)
        && allows(rule.motherEmployments, p.motherEmployment);
}

std::vector<Benefit> selectBenefits(const std::vector<Benefit> &all, const std::optional<std::string> &barrier,
                                    bool eligibleOnly, const std::optional<FamilyProfile> &profile)
{
    std::vector<Benefit> result;
    for (const Benefit &benefit : all) {
        // Without a barrier this filter is skipped; a benefit listing no barriers never matches a
        // given one.
        if (barrier && std::find(benefit.barriers.begin(), benefit.barriers.end(), *barrier) == benefit.barriers.end())
            continue;
        if (eligibleOnly && !isEligible(benefit.rule, profile))
            continue;
        result.push_back(benefit);
    }
    return result;
}

} // namespace nestara::server
