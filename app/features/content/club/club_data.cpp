/*
 * Fetches the club's offers and membership card from the service and exposes both as providers
 * that pages can bind to. A provider watches the repository provider, then awaits the repository
 * method, which requests the path and parses the JSON body into models.
 */
#include "app/features/content/club/club_data.h"

#include "app/core/network/query_params.h"
#include "app/core/session/session_scope.h"

namespace nestara {

namespace pj = platform::json;
using platform::state::Ref;

QCoro::Task<std::vector<ClubOffer>> ContentRepository::clubOffers(std::optional<std::int64_t> cityId)
{
    QueryParams params;
    // With no city the parameter is left out of the query rather than sent empty.
    params.addIfPresent(QStringLiteral("city_id"), cityId);
    auto fetching = _client->fetch<std::vector<ClubOffer>>(QStringLiteral("/club/offers"), params.query(),
        [](const pj::Json &body) { return pj::listOf<ClubOffer>(body, &ClubOffer::fromJson); });
    co_return co_await std::move(fetching);
}

QCoro::Task<ClubCard> ContentRepository::clubCard()
{
    auto fetching = _client->fetch<ClubCard>(QStringLiteral("/club/card"), QUrlQuery(),
        [](const pj::Json &body) { return ClubCard::fromJson(body); });
    co_return co_await std::move(fetching);
}

// The city id is the family's key, so each city, and the case of no city, has a value of its own
// to load and invalidate.
const platform::state::FutureProviderFamily<std::vector<ClubOffer>, std::optional<std::int64_t>> clubOffersProvider{
    "clubOffers", [](Ref &ref, const std::optional<std::int64_t> &cityId) -> QCoro::Task<std::vector<ClubOffer>> {
        const auto repository = ref.watch(contentRepositoryProvider);
        co_return co_await repository->clubOffers(cityId);
    }};

// Unlike the offers, the card is declared with signedInScope, as it belongs to the signed-in
// family.
const platform::state::FutureProvider<ClubCard> clubCardProvider{
    "clubCard", [](Ref &ref) -> QCoro::Task<ClubCard> {
        const auto repository = ref.watch(contentRepositoryProvider);
        co_return co_await repository->clubCard();
    },
    signedInScope};

} // namespace nestara
