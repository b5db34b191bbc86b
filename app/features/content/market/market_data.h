#pragma once

// The market's listings: read and posted, and what caches them.

#include "app/features/content/data/content_repository.h"
#include "app/shared/models/market_item.h"
#include "app/shared/models/post_review.h"

#include "platform/state/container.h"

#include <optional>
#include <vector>

namespace nestara {

extern const platform::state::FutureProviderFamily<std::vector<MarketItem>, MarketKey> marketProvider;
// The family's own listings with what became of each.
extern const platform::state::FutureProvider<std::vector<OwnPost<MarketItem>>> myListingsProvider;

} // namespace nestara
