#include "app/features/content/market/market_card.h"

#include "app/core/utils/format.h"
#include "app/features/content/common/content_tiles.h"
#include "app/features/content/market/market_labels.h"

#include "platform/widgets/text.h"

namespace nestara {

using namespace platform::widgets;

QString marketListingTrailing(const MarketItem &item)
{
    if (item.mode() == QLatin1String("sell"))
        return toman(item.price());
    // A mode outside the table is shown as received, like other keys.
    return labelOf(marketModes, item.mode());
}

namespace {

// The category, then the description where there is one, over the contact.
QString listingSubtitle(const MarketItem &item)
{
    QString first = labelOf(marketCategories, item.category());
    if (const QString description = item.description().trimmed(); !description.isEmpty())
        first += QStringLiteral(" · ") + description;
    return first + u'\n' + item.contact();
}

} // namespace

ListTile *marketListingCard(const MarketItem &item)
{
    ListTile *tile = tileCard(item.title(), listingSubtitle(item), 3);
    tile->setLeadingIcon(QStringLiteral("toys"));
    auto *trailing = new Text(marketListingTrailing(item), &TextTheme::labelLarge);
    trailing->setObjectName(QStringLiteral("listing_trailing"));
    trailing->setColor([](const ThemeData &t) { return t.scheme.primary; });
    tile->setTrailing(trailing);
    return tile;
}

void showListing(QWidget *card, const MarketItem &item)
{
    auto *tile = card->findChild<ListTile *>();
    tile->setTitle(item.title());
    tile->setSubtitle(listingSubtitle(item));
    tile->findChild<Text *>(QStringLiteral("listing_trailing"))->setText(marketListingTrailing(item));
}

} // namespace nestara
