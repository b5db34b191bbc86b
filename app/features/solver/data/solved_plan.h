#pragma once

#include "app/shared/models/family_plan.h"

#include <QString>

namespace nestara {

// What the solver hands to the plan screen: the plan and the concern it answers, which the plan's
// printed copy repeats as the family wrote it.
struct SolvedPlan {
    FamilyPlan plan;
    QString concern;
};

} // namespace nestara
