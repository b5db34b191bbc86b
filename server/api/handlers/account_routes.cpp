#include "server/api/handlers/routes.h"

#include "server/api/api_error.h"
#include "server/api/handlers/profile_values.h"
#include "server/domain/list_bounds.h"

namespace nestara::server {

namespace {

using namespace values;

FamilyProfile readProfile(const JsonBody &body, Store &store)
{
    FamilyProfile p;
    p.cityId = body.nullableInteger({"city_id", "شهر"}, 1, std::numeric_limits<std::int64_t>::max());
    if (p.cityId && !store.city(*p.cityId))
        throw ApiError(422, messages::kUnknownCity);
    p.maritalStatus = body.choice({"marital_status", "وضعیت تأهل"}, kMaritalStatuses);
    p.stage = body.choice({"stage", "مرحله زندگی"}, kStages);
    p.childrenCount = body.integer({"children_count", "تعداد فرزندان"}, 0, kMaxChildren);
    p.monthlyIncome = body.integer({"monthly_income", "درآمد ماهانه"}, 0, kMaxAmount);
    p.housingStatus = body.choice({"housing_status", "وضعیت مسکن"}, kHousingStatuses);
    p.monthlyHousingCost = body.integer({"monthly_housing_cost", "هزینه ماهانه مسکن"}, 0, kMaxAmount);
    p.fatherEmployment = body.choice({"father_employment", "وضعیت شغلی پدر"}, kEmployments);
    p.motherEmployment = body.choice({"mother_employment", "وضعیت شغلی مادر"}, kEmployments);
    p.hasInsurance = body.boolean({"has_insurance", "بیمه درمان"});
    return p;
}

} // namespace

void addAccountRoutes(Router &router, Store &store)
{
    router.add(Method::Get, "/me", Access::SignedIn, [](const Call &call) { return Reply{200, toJson(call.user())}; });

    router.add(Method::Patch, "/me", Access::SignedIn, [&store](const Call &call) {
        const JsonBody body = call.body();
        const std::string name = body.filledText({"name", "نام"}, 80);
        const auto gender = body.optionalChoice({"gender", "جنسیت"}, kGenders);
        return Reply{200, toJson(store.updateUser(call.user().id, name, gender))};
    });

    router.add(Method::Get, "/me/family", Access::SignedIn, [&store](const Call &call) {
        const auto profile = store.family(call.user().id);
        return Reply{200, profile ? toJson(*profile) : Json(nullptr)};
    });

    router.add(Method::Put, "/me/family", Access::SignedIn, [&store](const Call &call) {
        store.saveFamily(call.user().id, readProfile(call.body(), store));
        const auto stored = store.family(call.user().id);
        if (!stored)
            throw ApiError(500, messages::kInternal);
        return Reply{200, toJson(*stored)};
    });

    router.add(Method::Get, "/cities", Access::SignedIn,
               [&store](const Call &) { return Reply{200, arrayOf(bounds::firstOf(store.cities(), bounds::kCatalogue))}; }, Sharing::SameForEveryone);
}

} // namespace nestara::server
