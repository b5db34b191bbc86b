/*
 * Estimates what planned children add to a family's monthly and one-time costs, and what support
 * offsets them. Cost lines are built first and summed, then benefits are filtered against the
 * family as it will be, and the net cost and share of income follow from both. The tips come last
 * because they depend on that share and on the benefits found. All amounts are rounded to the
 * model's step before they are reported or summed, except benefit values and the support totals,
 * which are taken as stored.
 */
#include "server/domain/calculator.h"

#include "server/domain/eligibility.h"

#include <algorithm>
#include <cmath>

namespace nestara::server {

namespace {

// Rounds to the nearest 10,000, halves away from zero: 1,234,567 becomes 1,230,000 and 15,000
// becomes 20,000.
std::int64_t roundAmount(double amount)
{
    const double step = static_cast<double>(CostModel::kRounding);
    return static_cast<std::int64_t>(std::llround(amount / step)) * CostModel::kRounding;
}

// Without a stored profile the family is taken as married, with an employed father and insurance.
// One current and one planned child give a count of 2, so a rule asking for at least two children
// is already met.
FamilyProfile futureProfile(const CalculationRequest &request, const std::optional<FamilyProfile> &stored)
{
    FamilyProfile profile;
    profile.cityId = request.cityId;
    profile.maritalStatus = stored ? stored->maritalStatus : "married";
    profile.stage = "birth";
    profile.childrenCount = request.currentChildren + request.plannedChildren;
    profile.monthlyIncome = request.monthlyIncome;
    profile.housingStatus = request.housingStatus;
    profile.monthlyHousingCost = request.monthlyHousingCost;
    profile.fatherEmployment = stored ? stored->fatherEmployment : "employed";
    profile.motherEmployment = request.motherEmployment;
    profile.hasInsurance = stored ? stored->hasInsurance : true;
    return profile;
}

// Support that comes with a child: tied to the birth stages or to having children.
bool comesWithChild(const EligibilityRule &rule)
{
    const auto birthStage = [](const std::string &stage) {
        return stage == "pregnancy" || stage == "birth" || stage == "infant";
    };
    // An empty stage list does not count as a birth stage here, although isEligible() reads it as
    // any stage. A rule with neither a birth stage nor a minimum number of children is therefore
    // left out.
    return rule.minChildren > 0 || std::any_of(rule.stages.begin(), rule.stages.end(), birthStage);
}

} // namespace

CalculationResult calculate(const CalculationRequest &request, const std::optional<City> &city,
                            const std::optional<FamilyProfile> &storedProfile, const std::vector<Benefit> &benefits)
{
    const double cost = city ? city->costIndex : 1.0;
    const double planned = request.plannedChildren;
    // Must match the default in futureProfile(), or costs and entitlement would assume different
    // insurance.
    const bool insured = storedProfile ? storedProfile->hasInsurance : true;
    const bool hasOlderChildren = request.currentChildren > 0;

    CalculationResult result;
    // One planned child with an older sibling at cost index 1.2: 4,200,000 * 1.2 * 0.85 =
    // 4,284,000, reported as 4,280,000.
    const double essentials = CostModel::kEssentialsPerChild * cost * planned
        * (hasOlderChildren ? CostModel::kHandMeDownFactor : 1.0);
    result.lines.push_back({"خوراک، پوشاک و بهداشت", roundAmount(essentials)});
    const double health = CostModel::kHealthPerChild * cost * planned * (insured ? 1.0 : CostModel::kUninsuredHealthFactor);
    result.lines.push_back({"درمان، واکسن و دارو", roundAmount(health)});
    if (request.housingStatus == "rent") {
        // The family's own housing cost wins over the city's typical rent. Neither is scaled by
        // the cost index, and with neither known the line is omitted. A rent of 10,000,000 adds
        // 1,200,000 per planned child.
        const std::int64_t rent = request.monthlyHousingCost > 0
            ? request.monthlyHousingCost
            : (city ? city->typicalRent : 0);
        if (rent > 0)
            result.lines.push_back({"سهم فضای بیشتر در اجاره", roundAmount(rent * CostModel::kExtraRoomShare * planned)});
    }
    if (request.motherEmployment == "employed" || request.motherEmployment == "student") {
        const double factor = request.motherEmployment == "student" ? CostModel::kStudentChildcareFactor : 1.0;
        result.lines.push_back({"مهدکودک و نگهداری", roundAmount(CostModel::kChildcarePerChild * cost * planned * factor)});
    }
    // Summing the rounded lines keeps the total equal to what the lines show.
    for (const CostLine &line : result.lines)
        result.grossMonthlyCost += line.monthly;

    const FamilyProfile future = futureProfile(request, storedProfile);
    std::int64_t monthlySupport = 0;
    for (const Benefit &benefit : benefits) {
        if (!comesWithChild(benefit.rule) || !isEligible(benefit.rule, future))
            continue;
        result.benefits.push_back(benefit);
        monthlySupport += benefit.monthlyValue;
        result.oneTimeSupport += benefit.oneTimeValue;
    }
    // Support is capped at the gross cost so the net does not go below zero: 6,000,000 of support
    // against 5,000,000 of cost counts as 5,000,000. The benefit list itself is not trimmed.
    result.supportMonthlyValue = std::min(monthlySupport, result.grossMonthlyCost);
    result.netMonthlyCost = result.grossMonthlyCost - result.supportMonthlyValue;
    // Zero income leaves the share empty, which also avoids dividing by zero.
    if (request.monthlyIncome > 0)
        result.shareOfIncomePercent =
            std::llround(static_cast<double>(result.netMonthlyCost) * 100.0 / static_cast<double>(request.monthlyIncome));

    const double firstEquipment = hasOlderChildren ? CostModel::kFirstChildEquipment * CostModel::kLaterChildEquipmentFactor
                                                   : CostModel::kFirstChildEquipment;
    // The first planned child costs the full 30,000,000 unless there are older siblings, and each
    // further one 18,000,000, so two planned first children come to 48,000,000.
    const double equipment = firstEquipment + CostModel::kFirstChildEquipment * CostModel::kLaterChildEquipmentFactor
            * (planned - 1);
    // Insurance leaves 30 percent to pay, 7,500,000 per birth.
    const double birth = CostModel::kBirthCosts * planned * (insured ? CostModel::kInsuredBirthFactor : 1.0);
    result.oneTimeCosts = roundAmount((equipment + birth) * cost);

    auto &tips = result.tips;
    // The empty case is tested first because the next branch dereferences the share.
    if (!result.shareOfIncomePercent)
        tips.push_back("درآمد ماهانه را وارد کنید تا سهم این هزینه از درآمد خانوار هم محاسبه شود.");
    else if (*result.shareOfIncomePercent > 30)
        tips.push_back("این هزینه بیش از یک‌سوم درآمد شماست؛ از چند ماه پیش، بخشی از درآمد را کنار بگذارید.");
    else
        tips.push_back("هزینه در حد درآمد شماست؛ ماهانه مبلغ کوچکی برای روزهای مبادا پس‌انداز کنید.");
    if (request.housingStatus == "rent")
        tips.push_back("پیش از تمدید قرارداد اجاره، وام ودیعه مسکن و تسهیلات خانواده‌های دارای فرزند را بررسی کنید.");
    if (request.motherEmployment == "employed")
        tips.push_back("مرخصی زایمان مادر نه ماه با حقوق است؛ مهدکودک را از چند ماه پیش از پایان آن انتخاب کنید.");
    if (hasOlderChildren)
        tips.push_back("وسایل فرزند قبلی را نگه دارید یا از بازارچه خانواده امانت بگیرید؛ هزینه یکباره کمتر می‌شود.");
    if (!insured)
        tips.push_back("بیمه درمان ندارید: بیمه سلامت همگانی را پیش از تولد فعال کنید تا هزینه زایمان و درمان کم شود.");
    if (!result.benefits.empty())
        tips.push_back("برای حمایت‌های زیر هرچه زودتر اقدام کنید؛ بیشتر آن‌ها نوبت و سقف سالانه دارند.");
    return result;
}

} // namespace nestara::server
