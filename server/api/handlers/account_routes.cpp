#include "server/api/handlers/routes.h"

#include "server/api/api_error.h"
#include "server/api/handlers/profile_values.h"
#include "server/api/tokens.h"

#include <regex>

namespace nestara::server {

namespace {

using namespace values;

bool isMobileNumber(const std::string &phone)
{
    static const std::regex kPattern("09[0-9]{9}");
    return std::regex_match(phone, kPattern);
}

// The address sign-ins are counted against.
std::string signInAddress(const Call &call, const SignInLimits &limits)
{
    const std::string &peer = call.clientAddress();
    const bool fromLoopback = peer.rfind("127.", 0) == 0 || peer == "::1";
    const std::string forwarded = call.header("X-Forwarded-For");
    if (!limits.behindLocalProxy || !fromLoopback || forwarded.empty())
        return peer;
    // The balancer appends the address it saw; earlier entries are the client's own claims.
    const auto comma = forwarded.rfind(',');
    return trimmed(comma == std::string::npos ? forwarded : forwarded.substr(comma + 1));
}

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

void addAccountRoutes(Router &router, Store &store, SignInThrottle &signInThrottle)
{
    router.add(Method::Post, "/auth/login", Access::Public, [&store, &signInThrottle](const Call &call) {
        const std::string phone = call.body().text({"phone", "شماره موبایل"}, 32);
        if (!isMobileNumber(phone))
            throw ApiError(422, messages::kInvalidPhone);
        if (const auto wait = signInThrottle.admit(phone, signInAddress(call, signInThrottle.limits())))
            return Reply{429, Json{{"detail", messages::kTooManySignIns}}, {{"Retry-After", std::to_string(wait->count())}}};
        const std::string token = newAccessToken();
        const SignInResult result = store.signIn(phone, hashToken(token), newVerifyCode());
        return Reply{200, Json{{"access_token", token}, {"token_type", "bearer"}, {"is_new_user", result.isNewUser}}};
    });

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
               [&store](const Call &) { return Reply{200, arrayOf(store.cities())}; }, Sharing::SameForEveryone);
}

} // namespace nestara::server
