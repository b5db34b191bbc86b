#pragma once

#include "app/core/network/api_client.h"
#include "app/core/storage/reply_cache.h"
#include "app/features/solver/data/solved_plan.h"
#include "app/shared/models/barrier_option.h"
#include "app/shared/models/calculation_request.h"
#include "app/shared/models/family_plan.h"
#include "app/shared/models/calculation_result.h"

#include "platform/state/container.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace nestara {

// Barriers, concern-to-plan, the support calculation and the feedback on a plan. The service does
// all the reasoning; nothing here has rules or fallback content of its own.
class SolverRepository {
public:
    // Without `kept` no plan is kept.
    explicit SolverRepository(std::shared_ptr<ApiClient> client, std::shared_ptr<ReplyCache> kept = nullptr)
        : _client(std::move(client)), _kept(std::move(kept))
    {
    }

    // GET /solver/barriers, in reply order.
    QCoro::Task<std::vector<BarrierOption>> barriers();
    // POST /solver/solve with the concern exactly as typed and the chosen barrier keys. The plan
    // and its concern are kept with the family's replies as its last plan.
    QCoro::Task<FamilyPlan> solve(std::vector<QString> barrierKeys, QString message);
    // The family's last plan, read from disk: there without a connection.
    std::optional<SolvedPlan> lastPlan() const;
    // POST /calculator; the result is the reply object, read by the result view.
    QCoro::Task<CalculationResult> calculate(CalculationRequest request);
    // PATCH /solver/requests/<requestId>; the reply body is ignored.
    QCoro::Task<> reportStatus(std::int64_t requestId, FeedbackStatus status);

private:
    std::shared_ptr<ApiClient> _client;
    std::shared_ptr<ReplyCache> _kept;
};

extern const platform::state::Provider<std::shared_ptr<SolverRepository>> solverRepositoryProvider;
extern const platform::state::FutureProvider<std::vector<BarrierOption>> barrierOptionsProvider;
// Null when the family has not asked for a plan on this computer since signing in.
extern const platform::state::FutureProvider<std::optional<SolvedPlan>> lastPlanProvider;

} // namespace nestara
