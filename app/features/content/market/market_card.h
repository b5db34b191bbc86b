#pragma once

#include "app/shared/models/market_item.h"

#include "platform/widgets/list_tile.h"

namespace nestara {

// A listing of the market (no tap action): category and description, the contact, and at the end
// the price of a sale or the mode's label. The row stands in a card of its own, its parent widget.
platform::widgets::ListTile *marketListingCard(const MarketItem &item);
QString marketListingTrailing(const MarketItem &item);
// Shows `item` on a card made by marketListingCard.
void showListing(QWidget *card, const MarketItem &item);

} // namespace nestara
