/*
 * Turns a family's concern into a stored plan, records feedback on it and runs the support
 * calculator. Solving reads the message and barrier keys, asks the solver for a plan with the
 * family profile, saves the request and returns the plan under its new id. Feedback later refers
 * to that id together with the signed-in user. The calculator checks its input the same way but
 * stores nothing here.
 */
#include "server/api/handlers/routes.h"

#include "server/api/api_error.h"
#include "server/api/handlers/profile_values.h"
#include "server/domain/calculator.h"
#include "server/domain/list_bounds.h"

namespace nestara::server {

namespace {

const std::vector<std::string_view> kFeedbackStatuses = {"found_service", "received_service"};
using namespace values;

// Reads every figure within a fixed range, so the calculation starts from bounded numbers.
CalculationRequest readCalculation(const JsonBody &body, Store &store)
{
    CalculationRequest request;
    request.cityId = body.nullableInteger({"city_id", "شهر"}, 1, std::numeric_limits<std::int64_t>::max());
    // The city may be left out; only an id that was given has to exist.
    if (request.cityId && !store.city(*request.cityId))
        throw ApiError(422, messages::kUnknownCity);
    request.monthlyIncome = body.integer({"monthly_income", "درآمد ماهانه"}, 0, kMaxAmount);
    request.monthlyHousingCost = body.integer({"monthly_housing_cost", "هزینه ماهانه مسکن"}, 0, kMaxAmount);
    request.housingStatus = body.choice({"housing_status", "وضعیت مسکن"}, kHousingStatuses);
    request.currentChildren = static_cast<int>(body.integer({"current_children", "تعداد فرزندان فعلی"}, 0, kMaxChildren));
    // At least one new child is required, whereas the current number may be 0. With limits of 20
    // and 5, the casts to int lose nothing.
    request.plannedChildren = static_cast<int>(body.integer({"planned_children", "اعضای جدید"}, 1, 5));
    request.motherEmployment = body.choice({"mother_employment", "وضعیت شغلی مادر"}, kEmployments);
    return request;
}

} // namespace

void addSolverRoutes(Router &router, Store &store, const Solver &solver)
{
    router.add(Method::Get, "/solver/barriers", Access::SignedIn, [&store](const Call &) {
        Json options = Json::array();
        for (const BarrierOption &option : bounds::firstOf(store.barriers(), bounds::kCatalogue))
            options.push_back({{"key", option.key}, {"title", option.title}});
        return Reply{200, options};
    }, Sharing::SameForEveryone);

    router.add(Method::Post, "/solver/solve", Access::SignedIn, [&store, &solver](const Call &call) {
        const JsonBody body = call.body();
        const std::string message = body.text({"message", "شرح دغدغه"}, 4000, Lines::Many);
        const std::vector<std::string> keys = body.textList({"barriers", "موانع"}, 20, 40);
        const Plan plan = solver.solve(message, keys, store.family(call.user().id));
        // The id is not known until the request is saved, so the stored copy is built with 0 in
        // its place, and that key is erased before it is written.
        Json stored = planToJson(0, plan);
        stored.erase("request_id");
        const Id requestId = store.savePlanRequest(call.user().id, PlanRecord{message, keys, stored.dump()});
        // Rendered again from the same plan, now with the real id, for the client to use in the
        // PATCH below.
        return Reply{200, planToJson(requestId, plan)};
    });

    router.add(Method::Patch, "/solver/requests/([0-9]{1,18})", Access::SignedIn, [&store](const Call &call) {
        const Id requestId = call.pathId(1);
        const std::string status = call.body().choice({"status", "وضعیت"}, kFeedbackStatuses);
        // Another family's request is answered exactly like a missing one.
        if (store.recordFeedback(requestId, call.user().id, status) == FeedbackOutcome::NoSuchRequest)
            throw ApiError(404, "درخواست موردنظر پیدا نشد.");
        // The statuses are read back after recording, so the reply includes what the store now
        // holds and not just the one sent.
        return Reply{200, Json{{"request_id", requestId}, {"statuses", store.feedback(requestId, call.user().id)}}};
    });

    router.add(Method::Post, "/calculator", Access::SignedIn, [&store](const Call &call) {
        const CalculationRequest request = readCalculation(call.body(), store);
        // readCalculation has already refused an unknown city; this second lookup fetches the
        // record that calculate needs.
        const auto city = request.cityId ? store.city(*request.cityId) : std::nullopt;
        return Reply{200, toJson(calculate(request, city, store.family(call.user().id), store.benefits()))};
    });
}

} // namespace nestara::server
