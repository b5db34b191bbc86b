#pragma once

#include "app/core/network/api_client.h"
#include "app/shared/models/barrier_option.h"
#include "app/shared/models/calculation_request.h"
#include "app/shared/models/family_plan.h"
#include "app/shared/models/calculation_result.h"

#include "platform/state/container.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace nestara {

// Barriers, concern-to-plan, the support calculation and the feedback on a plan. The service does
// all the reasoning; nothing here has rules or fallback content of its own.
class SolverRepository {
public:
    explicit SolverRepository(std::shared_ptr<ApiClient> client) : _client(std::move(client)) {}

    // GET /solver/barriers, in reply order.
    QCoro::Task<std::vector<BarrierOption>> barriers();
    // POST /solver/solve with the concern exactly as typed and the chosen barrier keys.
    QCoro::Task<FamilyPlan> solve(std::vector<QString> barrierKeys, QString message);
    // POST /calculator; the result is the reply object, read by the result view.
    QCoro::Task<CalculationResult> calculate(CalculationRequest request);
    // PATCH /solver/requests/<requestId>; the reply body is ignored.
    QCoro::Task<> reportStatus(std::int64_t requestId, FeedbackStatus status);

private:
    std::shared_ptr<ApiClient> _client;
};

extern const platform::state::Provider<std::shared_ptr<SolverRepository>> solverRepositoryProvider;
extern const platform::state::FutureProvider<std::vector<BarrierOption>> barrierOptionsProvider;

} // namespace nestara
