#pragma once

#include "app/shared/models/market_item.h"

#include "platform/widgets/list_tile.h"

#include <functional>

namespace platform::widgets {
class BottomSheet;
}

namespace nestara {

// A listing of the market: category and description, the contact, and at the end the price of a
// sale or the mode's label. The row stands in a card of its own, its parent widget; pressing it
// calls `onOpen` when given.
platform::widgets::ListTile *marketListingCard(const MarketItem &item, std::function<void()> onOpen = {});
QString marketListingTrailing(const MarketItem &item);
// Shows `item` on a card made by marketListingCard.
void showListing(QWidget *card, const MarketItem &item);

// The listing whole in a sheet over `anchor`'s window, with its report button; a listing the
// family has reported (`reported`) says so instead. The button closes the sheet and calls `onReport`.
platform::widgets::BottomSheet *showListingDetails(QWidget *anchor, const MarketItem &item, bool reported,
                                                   std::function<void()> onReport);

} // namespace nestara
