#pragma once

#include "platform/json/strict_json.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace nestara {

// What the support calculator sends. Amounts are in toman, 0 when not given.
struct CalculationRequest {
    std::optional<std::int64_t> cityId;
    std::int64_t monthlyIncome = 0;
    std::int64_t monthlyHousingCost = 0;
    QString housingStatus;
    std::int64_t currentChildren = 0;
    std::int64_t plannedChildren = 1;
    QString motherEmployment;

    bool operator==(const CalculationRequest &) const = default;

    // All seven keys in the order the service documents; no city is JSON null.
    platform::json::Json toJson() const;
};

} // namespace nestara
