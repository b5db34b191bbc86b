/*
 * Converts the family profile between JSON and its Fields struct, and supplies the starting
 * profile. Decoding fills a Fields value and moves it into the profile; encoding writes the same
 * ten keys back. A new field therefore has to be added to the struct, both conversions and the
 * starting values together.
 */
#include "app/shared/models/family_profile.h"

#include "app/shared/models/json_text.h"

namespace nestara {

using platform::json::Json;
namespace pj = platform::json;

FamilyProfile FamilyProfile::fromJson(const Json &json)
{
    Fields f;
    // The only member that may be missing; after a round trip an absent city comes back as an
    // explicit null.
    f.cityId = pj::optionalInt(json, "city_id"); // absent counts as null
    f.maritalStatus = requireText(json, "marital_status");
    f.stage = requireText(json, "stage");
    f.childrenCount = pj::requireInt(json, "children_count");
    f.monthlyIncome = pj::requireInt(json, "monthly_income");
    f.housingStatus = requireText(json, "housing_status");
    f.monthlyHousingCost = pj::requireInt(json, "monthly_housing_cost");
    f.fatherEmployment = requireText(json, "father_employment");
    f.motherEmployment = requireText(json, "mother_employment");
    f.hasInsurance = pj::requireBool(json, "has_insurance");
    return FamilyProfile(std::move(f));
}

// Returns a reference to one shared constant that lives until the program ends, so a form must
// copy its fields before editing.
const FamilyProfile &FamilyProfile::starting()
{
    // Built once, on the first call. Designated initialisers must follow the declaration order of
    // Fields, so reordering the struct means reordering these lines.
    static const FamilyProfile profile(Fields{
        .cityId = std::nullopt,
        .maritalStatus = QStringLiteral("married"),
        .stage = QStringLiteral("decision"),
        .childrenCount = 0,
        .monthlyIncome = 0,
        .housingStatus = QStringLiteral("rent"),
        .monthlyHousingCost = 0,
        .fatherEmployment = QStringLiteral("employed"),
        .motherEmployment = QStringLiteral("none"),
        .hasInsurance = true,
    });
    return profile;
}

Json FamilyProfile::toJson() const
{
    Json json = Json::object();
    // Testing the optional first keeps the dereference valid; city 7 is written as 7, no city as
    // null.
    json["city_id"] = _fields.cityId ? Json(*_fields.cityId) : Json(nullptr);
    json["marital_status"] = jsonText(_fields.maritalStatus);
    json["stage"] = jsonText(_fields.stage);
    json["children_count"] = _fields.childrenCount;
    json["monthly_income"] = _fields.monthlyIncome;
    json["housing_status"] = jsonText(_fields.housingStatus);
    json["monthly_housing_cost"] = _fields.monthlyHousingCost;
    json["father_employment"] = jsonText(_fields.fatherEmployment);
    json["mother_employment"] = jsonText(_fields.motherEmployment);
    json["has_insurance"] = _fields.hasInsurance;
    return json;
}

} // namespace nestara
