#include "app/features/content/club/club_data.h"

#include "app/core/network/query_params.h"
#include "app/core/session/session_scope.h"

namespace nestara {

namespace pj = platform::json;
using platform::state::Ref;

QCoro::Task<std::vector<ClubOffer>> ContentRepository::clubOffers(std::optional<std::int64_t> cityId)
{
    QueryParams params;
    params.addIfPresent(QStringLiteral("city_id"), cityId);
    const ApiResponse response = co_await _client->get(QStringLiteral("/club/offers"), params.query());
    co_return pj::listOf<ClubOffer>(response.body, &ClubOffer::fromJson);
}

QCoro::Task<ClubCard> ContentRepository::clubCard()
{
    const ApiResponse response = co_await _client->get(QStringLiteral("/club/card"));
    co_return ClubCard::fromJson(response.body);
}

const platform::state::FutureProviderFamily<std::vector<ClubOffer>, std::optional<std::int64_t>> clubOffersProvider{
    "clubOffers", [](Ref &ref, const std::optional<std::int64_t> &cityId) -> QCoro::Task<std::vector<ClubOffer>> {
        const auto repository = ref.watch(contentRepositoryProvider);
        co_return co_await repository->clubOffers(cityId);
    }};

const platform::state::FutureProvider<ClubCard> clubCardProvider{
    "clubCard", [](Ref &ref) -> QCoro::Task<ClubCard> {
        const auto repository = ref.watch(contentRepositoryProvider);
        co_return co_await repository->clubCard();
    },
    signedInScope};

} // namespace nestara
