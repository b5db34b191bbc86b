#pragma once

#include "app/core/network/api_client.h"
#include "app/shared/models/city.h"
#include "app/shared/models/family_profile.h"
#include "app/shared/models/user_record.h"

#include "platform/state/container.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace nestara {

// The user record, the family profile and the cities on the service.
class FamilyRepository {
public:
    explicit FamilyRepository(std::shared_ptr<ApiClient> client) : _client(std::move(client)) {}

    // GET /me: the signed-in user.
    QCoro::Task<UserRecord> me();
    // GET /me/family: none when the service answers null (no profile yet).
    QCoro::Task<std::optional<FamilyProfile>> getFamily();
    // PUT /me/family; returns the profile as stored. A reply that does not decode fails the save.
    QCoro::Task<FamilyProfile> saveFamily(FamilyProfile profile);
    // GET /cities, in reply order.
    QCoro::Task<std::vector<City>> cities();

private:
    std::shared_ptr<ApiClient> _client;
};

extern const platform::state::Provider<std::shared_ptr<FamilyRepository>> familyRepositoryProvider;
// The user record.
extern const platform::state::FutureProvider<UserRecord> meProvider;
// None while the family has no profile.
extern const platform::state::FutureProvider<std::optional<FamilyProfile>> familyProfileProvider;
extern const platform::state::FutureProvider<std::vector<City>> citiesProvider;
// The profile's city when it is in the list, else the first city; none for an empty list.
extern const platform::state::FutureProvider<std::optional<City>> currentCityProvider;

// The rule behind currentCityProvider.
std::optional<City> currentCityOf(const std::vector<City> &cities, const std::optional<FamilyProfile> &profile);

} // namespace nestara
