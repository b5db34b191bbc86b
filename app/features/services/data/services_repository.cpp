/*
 * Fetches service centres and benefits from the API and exposes them as providers keyed by filter.
 * A family provider gets the shared repository, which turns the key into query parameters and the
 * JSON reply into a list of models.
 */
#include "app/features/services/data/services_repository.h"

#include "app/core/network/api_providers.h"
#include "app/core/network/query_params.h"
#include "app/core/session/session_scope.h"

namespace nestara {

namespace pj = platform::json;
using platform::state::Ref;

QCoro::Task<std::vector<ServiceCenter>> ServicesRepository::services(ServicesKey key)
{
    // The key is taken by value, so it lives in the coroutine's own frame and doesn't depend on
    // the caller's copy.
    QueryParams params;
    // The city is sent in every request, the other filters only when set: city 5 with price level
    // 2 and no category sends city_id=5 and max_price_level=2.
    params.add(QStringLiteral("city_id"), key.cityId)
        .addIfPresent(QStringLiteral("category"), key.category)
        .addIfPresent(QStringLiteral("max_price_level"), key.maxPriceLevel);
    auto fetching = _client->fetch<std::vector<ServiceCenter>>(QStringLiteral("/services"), params.query(),
        [](const pj::Json &body) { return pj::listOf<ServiceCenter>(body, &ServiceCenter::fromJson); });
    co_return co_await std::move(fetching);
}

QCoro::Task<std::vector<Benefit>> ServicesRepository::benefits(BenefitsKey key)
{
    QueryParams params;
    params.addIfPresent(QStringLiteral("barrier"), key.barrier).add(QStringLiteral("eligible_only"), key.eligibleOnly);
    auto fetching = _client->fetch<std::vector<Benefit>>(QStringLiteral("/benefits"), params.query(),
        [](const pj::Json &body) { return pj::listOf<Benefit>(body, &Benefit::fromJson); });
    co_return co_await std::move(fetching);
}

const platform::state::Provider<std::shared_ptr<ServicesRepository>> servicesRepositoryProvider{
    "servicesRepository", [](Ref &ref) { return std::make_shared<ServicesRepository>(ref.watch(apiClientProvider)); }};

const platform::state::FutureProviderFamily<std::vector<ServiceCenter>, ServicesKey> servicesProvider{
    "services", [](Ref &ref, const ServicesKey &key) -> QCoro::Task<std::vector<ServiceCenter>> {
        // The local shared pointer keeps the repository alive while the request is suspended.
        const auto repository = ref.watch(servicesRepositoryProvider);
        co_return co_await repository->services(key);
    }};

// Also passes signedInScope, which servicesProvider does not.
const platform::state::FutureProviderFamily<std::vector<Benefit>, BenefitsKey> benefitsProvider{
    "benefits", [](Ref &ref, const BenefitsKey &key) -> QCoro::Task<std::vector<Benefit>> {
        const auto repository = ref.watch(servicesRepositoryProvider);
        co_return co_await repository->benefits(key);
    },
    signedInScope};

} // namespace nestara
