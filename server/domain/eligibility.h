#pragma once

#include "server/domain/models.h"

#include <optional>
#include <string>
#include <vector>

namespace nestara::server {

// A family may claim a benefit when its profile meets every condition of the rule. Without a
// profile nothing can be judged, so only unconditional benefits count.
bool isEligible(const EligibilityRule &rule, const std::optional<FamilyProfile> &profile);

// Benefits in catalogue order that address `barrier` (when given) and, when `eligibleOnly`, that
// the family may claim.
std::vector<Benefit> selectBenefits(const std::vector<Benefit> &all, const std::optional<std::string> &barrier,
                                    bool eligibleOnly, const std::optional<FamilyProfile> &profile);

} // namespace nestara::server
