#include "app/features/solver/data/solver_repository.h"

#include "app/core/network/api_providers.h"
#include "app/shared/models/json_text.h"

namespace nestara {

namespace pj = platform::json;
using platform::state::Ref;

QCoro::Task<std::vector<BarrierOption>> SolverRepository::barriers()
{
    const ApiResponse response = co_await _client->get(QStringLiteral("/solver/barriers"));
    co_return pj::listOf<BarrierOption>(response.body, &BarrierOption::fromJson);
}

QCoro::Task<FamilyPlan> SolverRepository::solve(std::vector<QString> barrierKeys, QString message)
{
    pj::Json keys = pj::Json::array();
    for (const QString &key : barrierKeys)
        keys.push_back(jsonText(key));
    pj::Json body = pj::Json::object();
    body["message"] = jsonText(message);
    body["barriers"] = std::move(keys);
    const ApiResponse response = co_await _client->post(QStringLiteral("/solver/solve"), std::move(body));
    co_return FamilyPlan::fromJson(pj::requireObject(response.body));
}

QCoro::Task<CalculationResult> SolverRepository::calculate(CalculationRequest request)
{
    const ApiResponse response = co_await _client->post(QStringLiteral("/calculator"), request.toJson());
    co_return CalculationResult::fromJson(response.body);
}

QCoro::Task<> SolverRepository::reportStatus(std::int64_t requestId, FeedbackStatus status)
{
    pj::Json body = pj::Json::object();
    body["status"] = jsonText(feedbackStatusKey(status));
    co_await _client->patch(QStringLiteral("/solver/requests/%1").arg(requestId), std::move(body));
}

const platform::state::Provider<std::shared_ptr<SolverRepository>> solverRepositoryProvider{
    "solverRepository", [](Ref &ref) { return std::make_shared<SolverRepository>(ref.watch(apiClientProvider)); }};

const platform::state::FutureProvider<std::vector<BarrierOption>> barrierOptionsProvider{
    "barrierOptions", [](Ref &ref) -> QCoro::Task<std::vector<BarrierOption>> {
        const auto repository = ref.watch(solverRepositoryProvider);
        co_return co_await repository->barriers();
    }};

} // namespace nestara
