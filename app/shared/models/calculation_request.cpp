/*
 * Encodes the calculator's input as one JSON object, passing the fields on without checking them.
 */
#include "app/shared/models/calculation_request.h"

#include "app/shared/models/json_text.h"

namespace nestara {

using platform::json::Json;

Json CalculationRequest::toJson() const
{
    Json json = Json::object();
    // Both branches are Json so the conditional has one type; without a city the key stays,
    // holding null.
    json["city_id"] = cityId ? Json(*cityId) : Json(nullptr);
    json["monthly_income"] = monthlyIncome;
    json["monthly_housing_cost"] = monthlyHousingCost;
    json["housing_status"] = jsonText(housingStatus);
    json["current_children"] = currentChildren;
    json["planned_children"] = plannedChildren;
    json["mother_employment"] = jsonText(motherEmployment);
    return json;
}

} // namespace nestara
