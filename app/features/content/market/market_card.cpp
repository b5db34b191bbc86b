/*
 * Turns a market listing into widgets: a compact row for the feed and a full sheet with a report
 * button. The row can be refreshed in place, because showListing finds the parts that
 * marketListingCard made and rewrites their texts. Row and sheet take the price or mode text from
 * the same function, so they agree. Reporting itself is left to the caller's callback.
 */
#include "app/features/content/market/market_card.h"

#include "app/core/utils/format.h"
#include "app/features/content/common/content_tiles.h"
#include "app/features/content/market/market_labels.h"

#include "app/shared/models/post_review.h"

#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/button.h"
#include "platform/widgets/text.h"
#include "platform/widgets/theme_scope.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace nestara {

using namespace platform::widgets;

// Only "sell" shows the price; "lend" gives "امانت" and "gift" gives "هدیه", whatever price the
// item carries.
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
    // Trimming first means a description of spaces only counts as absent and leaves no separator
    // behind the category.
    if (const QString description = item.description().trimmed(); !description.isEmpty())
        first += QStringLiteral(" · ") + description;
    return first + u'\n' + item.contact();
}

} // namespace

// Returns the tile, not the card around it; a caller that needs the card takes the tile's
// parentWidget().
ListTile *marketListingCard(const MarketItem &item, std::function<void()> onOpen)
{
    ListTile *tile = tileCard(item.title(), listingSubtitle(item), 3, std::move(onOpen));
    tile->setLeadingIcon(QStringLiteral("toys"));
    auto *trailing = new Text(marketListingTrailing(item), &TextTheme::labelLarge);
    // showListing looks the text up by this name, so the two must change together.
    trailing->setObjectName(QStringLiteral("listing_trailing"));
    trailing->setColor([](const ThemeData &t) { return t.scheme.primary; });
    tile->setTrailing(trailing);
    return tile;
}

// Rewrites only what depends on the item's data. The `onOpen` given at creation stays, so it
// should not rely on a copy of the old item.
void showListing(QWidget *card, const MarketItem &item)
{
    auto *tile = card->findChild<ListTile *>();
    tile->setTitle(item.title());
    tile->setSubtitle(listingSubtitle(item));
    // The result is used without a null check: the card must come from marketListingCard, which
    // sets this trailing text.
    tile->findChild<Text *>(QStringLiteral("listing_trailing"))->setText(marketListingTrailing(item));
}

// The sheet is a snapshot: its texts and the state of its button come from the arguments and do
// not follow later changes to the listing.
BottomSheet *showListingDetails(QWidget *anchor, const MarketItem &item, bool reported, std::function<void()> onReport)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("listingDetails"));
    const Spacing space = ThemeScope::of(anchor).spacing;
    QVBoxLayout *column = sheetColumn(content, space, space.s);

    column->addWidget(namedText(item.title(), &TextTheme::titleLarge, "detailsTitle"));
    auto *price = namedText(marketListingTrailing(item), &TextTheme::titleMedium, "detailsPrice");
    price->setColor([](const ThemeData &t) { return t.scheme.primary; });
    column->addWidget(price);
    column->addWidget(namedText(labelOf(marketCategories, item.category()), &TextTheme::labelLarge, "detailsCategory"));
    if (const QString description = item.description().trimmed(); !description.isEmpty())
        column->addWidget(namedText(description, &TextTheme::bodyMedium, "detailsDescription"));
    column->addWidget(namedText(item.contact(), &TextTheme::bodyLarge, "detailsContact"));

    auto *report = new Button(Button::Variant::Text, reported ? kReportedLabel : QStringLiteral("گزارش"));
    report->setObjectName(QStringLiteral("reportButton"));
    report->setIconName(QStringLiteral("flag"));
    report->setEnabled(!reported);
    auto *end = new QHBoxLayout;
    end->addStretch(1);
    end->addWidget(report);
    column->addSpacing(space.s);
    column->addLayout(end);

    BottomSheet *sheet = BottomSheet::open(anchor, content, item.title());
    // The sheet is the connection's context, so the handler goes when the sheet does.
    QObject::connect(report, &QAbstractButton::clicked, sheet, [sheet, onReport = std::move(onReport)] {
        // A second press while the sheet is closing must not report twice.
        if (sheet->isClosing())
            return;
        // Closing starts before the callback runs, since the callback may open another sheet, as
        // the market page's does.
        sheet->dismiss();
        onReport();
    });
    return sheet;
}

} // namespace nestara
