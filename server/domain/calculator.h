#pragma once

#include "server/domain/models.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nestara::server {

struct CalculationRequest {
    std::optional<Id> cityId;
    std::int64_t monthlyIncome = 0;
    std::int64_t monthlyHousingCost = 0;
    std::string housingStatus;
    int currentChildren = 0;
    int plannedChildren = 1;
    std::string motherEmployment;
};

struct CostLine {
    std::string title;
    std::int64_t monthly = 0;
};

struct CalculationResult {
    std::int64_t grossMonthlyCost = 0;
    std::int64_t supportMonthlyValue = 0;
    std::int64_t netMonthlyCost = 0;
    std::optional<std::int64_t> shareOfIncomePercent; // none when no income was given
    std::vector<CostLine> lines;
    std::int64_t oneTimeCosts = 0;
    std::int64_t oneTimeSupport = 0;
    std::vector<std::string> tips;
    std::vector<Benefit> benefits;
};

// The cost model, in toman per month at the national average price level (a city's cost index
// scales it). Kept together so every figure of a result can be traced to one line here.
struct CostModel {
    static constexpr std::int64_t kEssentialsPerChild = 4'200'000;  // food, nappies, clothes, hygiene
    static constexpr std::int64_t kHealthPerChild = 900'000;        // check-ups, vaccines, medicines
    static constexpr double kUninsuredHealthFactor = 1.8;
    static constexpr double kHandMeDownFactor = 0.85;               // with older siblings
    static constexpr double kExtraRoomShare = 0.12;                 // of the rent, per new member
    static constexpr std::int64_t kChildcarePerChild = 5'500'000;  // full-day kindergarten
    static constexpr double kStudentChildcareFactor = 0.5;          // part-day care
    static constexpr std::int64_t kFirstChildEquipment = 30'000'000;
    static constexpr double kLaterChildEquipmentFactor = 0.6;       // bed, pram and the like reused
    static constexpr std::int64_t kBirthCosts = 25'000'000;
    static constexpr double kInsuredBirthFactor = 0.3;
    static constexpr std::int64_t kRounding = 10'000;
};

// Computes the estimate for a planned change. Only support that comes with a child counts (a
// marriage loan does not pay for nappies), and entitlement is judged on the family as it will be:
// the stored profile (marital status, insurance) updated with the request's figures, at the birth
// stage and with the planned members counted as children.
CalculationResult calculate(const CalculationRequest &request, const std::optional<City> &city,
                            const std::optional<FamilyProfile> &storedProfile, const std::vector<Benefit> &benefits);

} // namespace nestara::server
