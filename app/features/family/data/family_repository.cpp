/*
 * Loads and saves the user record, the family profile and the city list, and offers the loads as
 * providers. Each future provider but one makes a single repository call; currentCityProvider
 * instead combines the city list and the profile through currentCityOf. Saving has no provider,
 * and saveFamily leaves the cached profile alone, so its caller has to refresh
 * familyProfileProvider.
 */
#include "app/features/family/data/family_repository.h"

#include "app/core/network/api_providers.h"
#include "app/core/session/session_scope.h"

namespace nestara {

namespace pj = platform::json;
using platform::state::Ref;

QCoro::Task<UserRecord> FamilyRepository::me()
{
    auto fetching = _client->fetch<UserRecord>(QStringLiteral("/me"), QUrlQuery(),
        [](const pj::Json &body) { return UserRecord::fromJson(body); });
    co_return co_await std::move(fetching);
}

QCoro::Task<std::optional<FamilyProfile>> FamilyRepository::getFamily()
{
    auto fetching = _client->fetch<std::optional<FamilyProfile>>(QStringLiteral("/me/family"), QUrlQuery(),
        [](const pj::Json &body) -> std::optional<FamilyProfile> {
            // A null body is a valid answer here and must be caught before requireObject, which
            // demands an object.
            if (body.is_null())
                return std::nullopt;
            return FamilyProfile::fromJson(pj::requireObject(body));
        });
    co_return co_await std::move(fetching);
}

QCoro::Task<FamilyProfile> FamilyRepository::saveFamily(FamilyProfile profile)
{
    auto saving = _client->put(QStringLiteral("/me/family"), profile.toJson());
    const ApiResponse response = co_await std::move(saving);
    // put hands back the raw reply, so it is decoded here. The caller gets the service's version
    // of the profile, which need not equal the one sent.
    co_return FamilyProfile::fromJson(pj::requireObject(response.body));
}

QCoro::Task<std::vector<City>> FamilyRepository::cities()
{
    auto fetching = _client->fetch<std::vector<City>>(QStringLiteral("/cities"), QUrlQuery(),
        [](const pj::Json &body) { return pj::listOf<City>(body, &City::fromJson); });
    co_return co_await std::move(fetching);
}

// With cities 3, 7 and 9, a profile naming 7 gives city 7. A profile naming 5, one without a city,
// or no profile at all gives city 3, the first.
std::optional<City> currentCityOf(const std::vector<City> &cities, const std::optional<FamilyProfile> &profile)
{
    if (cities.empty())
        return std::nullopt;
    // Both are tested because a profile may exist without a city.
    if (profile && profile->cityId()) {
        for (const City &city : cities)
            if (city.id() == *profile->cityId())
                return city;
    }
    // front() needs a filled list, which the first check ensures.
    return cities.front();
}

const platform::state::Provider<std::shared_ptr<FamilyRepository>> familyRepositoryProvider{
    "familyRepository", [](Ref &ref) { return std::make_shared<FamilyRepository>(ref.watch(apiClientProvider)); }};

const platform::state::FutureProvider<UserRecord> meProvider{
    "me", [](Ref &ref) -> QCoro::Task<UserRecord> {
        const auto repository = ref.watch(familyRepositoryProvider);
        co_return co_await repository->me();
    },
    signedInScope};

const platform::state::FutureProvider<std::optional<FamilyProfile>> familyProfileProvider{
    "familyProfile", [](Ref &ref) -> QCoro::Task<std::optional<FamilyProfile>> {
        const auto repository = ref.watch(familyRepositoryProvider);
        co_return co_await repository->getFamily();
    },
    signedInScope};

// Given no signedInScope, unlike the other three future providers here.
const platform::state::FutureProvider<std::vector<City>> citiesProvider{
    "cities", [](Ref &ref) -> QCoro::Task<std::vector<City>> {
        const auto repository = ref.watch(familyRepositoryProvider);
        co_return co_await repository->cities();
    }};

const platform::state::FutureProvider<std::optional<City>> currentCityProvider{
    "currentCity", [](Ref &ref) -> QCoro::Task<std::optional<City>> {
        // Copied into the frame, because the list is used again after the second wait. The two are
        // awaited in turn, and a failure of either fails the current city as well.
        const std::vector<City> cities = co_await ref.watchFuture(citiesProvider);
        const std::optional<FamilyProfile> profile = co_await ref.watchFuture(familyProfileProvider);
        co_return currentCityOf(cities, profile);
    },
    signedInScope};

} // namespace nestara
