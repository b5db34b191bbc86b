#pragma once

// The club's card and offers and what caches them.

#include "app/features/content/data/content_repository.h"
#include "app/shared/models/club_card.h"
#include "app/shared/models/club_offer.h"

#include "platform/state/container.h"

#include <optional>
#include <vector>

namespace nestara {

// Keyed by city id; none lists every city.
extern const platform::state::FutureProviderFamily<std::vector<ClubOffer>, std::optional<std::int64_t>> clubOffersProvider;
extern const platform::state::FutureProvider<ClubCard> clubCardProvider;

} // namespace nestara
