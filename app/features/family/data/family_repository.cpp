#include "app/features/family/data/family_repository.h"

#include "app/core/network/api_providers.h"

namespace nestara {

namespace pj = platform::json;
using platform::state::Ref;

QCoro::Task<UserRecord> FamilyRepository::me()
{
    const ApiResponse response = co_await _client->get(QStringLiteral("/me"));
    co_return UserRecord::fromJson(response.body);
}

QCoro::Task<std::optional<FamilyProfile>> FamilyRepository::getFamily()
{
    const ApiResponse response = co_await _client->get(QStringLiteral("/me/family"));
    if (response.body.is_null())
        co_return std::nullopt;
    co_return FamilyProfile::fromJson(pj::requireObject(response.body));
}

QCoro::Task<FamilyProfile> FamilyRepository::saveFamily(FamilyProfile profile)
{
    const ApiResponse response = co_await _client->put(QStringLiteral("/me/family"), profile.toJson());
    co_return FamilyProfile::fromJson(pj::requireObject(response.body));
}

QCoro::Task<std::vector<City>> FamilyRepository::cities()
{
    const ApiResponse response = co_await _client->get(QStringLiteral("/cities"));
    co_return pj::listOf<City>(response.body, &City::fromJson);
}

std::optional<City> currentCityOf(const std::vector<City> &cities, const std::optional<FamilyProfile> &profile)
{
    if (cities.empty())
        return std::nullopt;
    if (profile && profile->cityId()) {
        for (const City &city : cities)
            if (city.id() == *profile->cityId())
                return city;
    }
    return cities.front();
}

const platform::state::Provider<std::shared_ptr<FamilyRepository>> familyRepositoryProvider{
    "familyRepository", [](Ref &ref) { return std::make_shared<FamilyRepository>(ref.watch(apiClientProvider)); }};

const platform::state::FutureProvider<UserRecord> meProvider{
    "me", [](Ref &ref) -> QCoro::Task<UserRecord> {
        const auto repository = ref.watch(familyRepositoryProvider);
        co_return co_await repository->me();
    }};

const platform::state::FutureProvider<std::optional<FamilyProfile>> familyProfileProvider{
    "familyProfile", [](Ref &ref) -> QCoro::Task<std::optional<FamilyProfile>> {
        const auto repository = ref.watch(familyRepositoryProvider);
        co_return co_await repository->getFamily();
    }};

const platform::state::FutureProvider<std::vector<City>> citiesProvider{
    "cities", [](Ref &ref) -> QCoro::Task<std::vector<City>> {
        const auto repository = ref.watch(familyRepositoryProvider);
        co_return co_await repository->cities();
    }};

const platform::state::FutureProvider<std::optional<City>> currentCityProvider{
    "currentCity", [](Ref &ref) -> QCoro::Task<std::optional<City>> {
        const std::vector<City> cities = co_await ref.watchFuture(citiesProvider);
        const std::optional<FamilyProfile> profile = co_await ref.watchFuture(familyProfileProvider);
        co_return currentCityOf(cities, profile);
    }};

} // namespace nestara
