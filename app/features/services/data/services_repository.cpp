#include "app/features/services/data/services_repository.h"

#include "app/core/network/api_providers.h"
#include "app/core/network/query_params.h"
#include "app/core/session/session_scope.h"

namespace nestara {

namespace pj = platform::json;
using platform::state::Ref;

QCoro::Task<std::vector<ServiceCenter>> ServicesRepository::services(ServicesKey key)
{
    QueryParams params;
    params.add(QStringLiteral("city_id"), key.cityId)
        .addIfPresent(QStringLiteral("category"), key.category)
        .addIfPresent(QStringLiteral("max_price_level"), key.maxPriceLevel);
    const ApiResponse response = co_await _client->get(QStringLiteral("/services"), params.query());
    co_return pj::listOf<ServiceCenter>(response.body, &ServiceCenter::fromJson);
}

QCoro::Task<std::vector<Benefit>> ServicesRepository::benefits(BenefitsKey key)
{
    QueryParams params;
    params.addIfPresent(QStringLiteral("barrier"), key.barrier).add(QStringLiteral("eligible_only"), key.eligibleOnly);
    const ApiResponse response = co_await _client->get(QStringLiteral("/benefits"), params.query());
    co_return pj::listOf<Benefit>(response.body, &Benefit::fromJson);
}

const platform::state::Provider<std::shared_ptr<ServicesRepository>> servicesRepositoryProvider{
    "servicesRepository", [](Ref &ref) { return std::make_shared<ServicesRepository>(ref.watch(apiClientProvider)); }};

const platform::state::FutureProviderFamily<std::vector<ServiceCenter>, ServicesKey> servicesProvider{
    "services", [](Ref &ref, const ServicesKey &key) -> QCoro::Task<std::vector<ServiceCenter>> {
        const auto repository = ref.watch(servicesRepositoryProvider);
        co_return co_await repository->services(key);
    }};

const platform::state::FutureProviderFamily<std::vector<Benefit>, BenefitsKey> benefitsProvider{
    "benefits", [](Ref &ref, const BenefitsKey &key) -> QCoro::Task<std::vector<Benefit>> {
        const auto repository = ref.watch(servicesRepositoryProvider);
        co_return co_await repository->benefits(key);
    },
    signedInScope};

} // namespace nestara
