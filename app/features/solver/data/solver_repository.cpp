/*
 * Calls the service's solver and calculator endpoints and turns the JSON replies into model
 * objects. A successful solve also writes the reply and the concern to the reply cache, and
 * lastPlan reads them back through the same FamilyPlan::fromJson. The providers at the end build
 * the repository from the API client and the cache, and offer the barriers and the last plan as
 * asynchronous values.
 */
#include "app/features/solver/data/solver_repository.h"

#include "app/core/network/api_providers.h"
#include "app/core/session/session_scope.h"
#include "app/shared/models/json_text.h"

namespace nestara {

namespace pj = platform::json;
using platform::state::Ref;

namespace {

// Kept beside the replies; not a path, so no reply can take its place.
const QString kLastPlanKey = QStringLiteral("last plan");

} // namespace

QCoro::Task<std::vector<BarrierOption>> SolverRepository::barriers()
{
    auto fetching = _client->fetch<std::vector<BarrierOption>>(QStringLiteral("/solver/barriers"), QUrlQuery(),
        [](const pj::Json &body) { return pj::listOf<BarrierOption>(body, &BarrierOption::fromJson); });
    co_return co_await std::move(fetching);
}

// Both parameters are taken by value because a coroutine copies them into its frame: message is
// read again after the reply arrives, when a reference could dangle. _kept is read then too, so
// the repository must outlive the task.
QCoro::Task<FamilyPlan> SolverRepository::solve(std::vector<QString> barrierKeys, QString message)
{
    pj::Json keys = pj::Json::array();
    for (const QString &key : barrierKeys)
        keys.push_back(jsonText(key));
    pj::Json body = pj::Json::object();
    body["message"] = jsonText(message);
    body["barriers"] = std::move(keys);
    auto posting = _client->post(QStringLiteral("/solver/solve"), std::move(body));
    const ApiResponse response = co_await std::move(posting);
    // Parsing comes before storing: if this throws, the plan kept earlier stays in place.
    FamilyPlan plan = FamilyPlan::fromJson(pj::requireObject(response.body));
    if (_kept) {
        pj::Json kept = pj::Json::object();
        kept["concern"] = jsonText(message);
        // The raw reply is kept rather than the parsed plan, so lastPlan needs no second format to
        // read.
        kept["plan"] = response.body;
        _kept->store(kLastPlanKey, QByteArray::fromStdString(kept.dump()), {});
    }
    co_return plan;
}

std::optional<SolvedPlan> SolverRepository::lastPlan() const
{
    const std::optional<ReplyCache::Entry> entry = _kept ? _kept->find(kLastPlanKey) : std::nullopt;
    if (!entry)
        return std::nullopt;
    try {
        const pj::Json kept = pj::Json::parse(entry->body.constData(), entry->body.constData() + entry->body.size());
        const pj::Json &object = pj::requireObject(kept);
        return SolvedPlan{FamilyPlan::fromJson(pj::requireObjectMember(object, "plan")),
                          QString::fromStdString(pj::requireString(object, "concern"))};
    } catch (const std::exception &) {
        // Written by another version, or damaged: as if there were none.
        return std::nullopt;
    }
}

QCoro::Task<CalculationResult> SolverRepository::calculate(CalculationRequest request)
{
    auto calculating = _client->post(QStringLiteral("/calculator"), request.toJson());
    const ApiResponse response = co_await std::move(calculating);
    co_return CalculationResult::fromJson(response.body);
}

QCoro::Task<> SolverRepository::reportStatus(std::int64_t requestId, FeedbackStatus status)
{
    pj::Json body = pj::Json::object();
    body["status"] = jsonText(feedbackStatusKey(status));
    auto reporting = _client->patch(QStringLiteral("/solver/requests/%1").arg(requestId), std::move(body));
    // The reply is dropped, but awaiting it keeps the task open until the request is done and lets
    // a failure throw to the caller.
    co_await std::move(reporting);
}

const platform::state::Provider<std::shared_ptr<SolverRepository>> solverRepositoryProvider{
    "solverRepository", [](Ref &ref) {
        return std::make_shared<SolverRepository>(ref.watch(apiClientProvider), ref.watch(replyCacheProvider));
    }};

const platform::state::FutureProvider<std::vector<BarrierOption>> barrierOptionsProvider{
    "barrierOptions", [](Ref &ref) -> QCoro::Task<std::vector<BarrierOption>> {
        // Holding the pointer in a local keeps the repository alive while barriers() is suspended.
        const auto repository = ref.watch(solverRepositoryProvider);
        co_return co_await repository->barriers();
    }};

const platform::state::FutureProvider<std::optional<SolvedPlan>> lastPlanProvider{
    "lastPlan",
    [](Ref &ref) -> QCoro::Task<std::optional<SolvedPlan>> { co_return ref.watch(solverRepositoryProvider)->lastPlan(); },
    signedInScope};

} // namespace nestara
