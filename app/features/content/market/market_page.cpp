/*
 * Shows the market as a feed filtered by city, mode and category, and opens the details, report
 * and posting flows from it. `_key` holds the current filter: chip presses and the family's city
 * each change a copy of it and pass that to showKey, which updates the chips and points the feed
 * at the matching provider. The feed's card callbacks record each listing in `_shown`, from which
 * openListing later takes the details. Ids in `_reported` decide whether the details still offer
 * reporting.
 */
#include "app/features/content/market/market_page.h"

#include "app/core/router/app_router.h"
#include "app/features/content/common/feed.h"
#include "app/features/content/common/report_sheet.h"
#include "app/features/content/market/market_card.h"
#include "app/features/content/market/market_data.h"
#include "app/features/content/market/market_labels.h"
#include "app/features/family/data/family_repository.h"

#include "platform/widgets/button.h"
#include "platform/widgets/chip.h"
#include "platform/widgets/top_bar.h"


namespace nestara {

using namespace platform::widgets;

namespace {
const QString kTitle = QStringLiteral("بازارچه خانواده");
} // namespace

MarketPage::MarketPage(const PageContext &context, QWidget *parent)
    : Page(context,
           PageOptions{.title = kTitle, .back = Back::Pop, .backFallback = routes::kHome,
                       .contentWidth = kFullContentWidth, .scrolls = false},
           parent)
{
    setObjectName(QStringLiteral("marketPage"));
    auto *chips = new ChipStrip;
    // The chips must be registered before the first showKey, which sets their checked state.
    addChips(chips, marketModes, &MarketKey::mode, true);
    chips->addDivider();
    addChips(chips, marketCategories, &MarketKey::category, false);

    _feed = new Feed<MarketItem>(
        chips, {.listName = QStringLiteral("marketList"),
                .accessibleName = QStringLiteral("فهرست آگهی‌ها"),
                .emptyMessage = QStringLiteral("آگهی‌ای پیدا نشد. اولین نفر باشید!"),
                .emptyIcon = QStringLiteral("storefront"),
                .cards = {.key = [](const MarketItem &item) { return QString::number(item.id()); },
                          .create = [this](const MarketItem &item) {
                              // The latest copy is stored by id and the press handler captures
                              // only the id, so a card updated later opens with its new data.
                              _shown.insert_or_assign(item.id(), item);
                              const std::int64_t id = item.id();
                              // The feed handles whole cards, hence the tile's parent; the same
                              // widget comes back to showListing on an update.
                              return marketListingCard(item, [this, id] { openListing(id); })->parentWidget();
                          },
                          .update = [this](QWidget *card, const MarketItem &item) {
                              _shown.insert_or_assign(item.id(), item);
                              showListing(card, item);
                          }}});
    addFillingSection(_feed);

    // Watched only after the feed exists, because the callback may reach showKey, which uses
    // `_feed`.
    watch(currentCityProvider, [this](const platform::state::AsyncValue<std::optional<City>> &city) {
        // While the city is loading, has failed or is not set, the title and the filter stay as
        // they are.
        if (!city.hasValue() || !city.value())
            return;
        showCity(city.value()->name());
        // A city that comes again with the same id, for example renamed, changes the title but
        // does not show the feed anew.
        if (_key.cityId != city.value()->id()) {
            MarketKey next = _key;
            next.cityId = city.value()->id();
            showKey(next);
        }
    });
    // No city yet: every city's market until the family's comes.
    if (!_key.cityId)
        showKey(_key);

    auto *mine = new IconButton(QStringLiteral("person"), QStringLiteral("آگهی‌های من"));
    mine->setObjectName(QStringLiteral("myListings"));
    // A listing removed there is gone from here too.
    connect(mine, &QAbstractButton::clicked, this, [this] { router().push(routes::kMyListings); });
    topBar()->addAction(mine);

    auto *post = new ExtendedFab(QStringLiteral("add"), QStringLiteral("ثبت آگهی"));
    post->setObjectName(QStringLiteral("postListing"));
    connect(post, &QAbstractButton::clicked, this, &MarketPage::openForm);
    setFloatingAction(post);
}

// The member pointer tells which filter of the key a chip row drives, so modes and categories
// share this code. `checkMark` picks the chip class and also the prefix of the object name, as in
// "mode_sell" or "category_toys".
template <typename Table>
void MarketPage::addChips(ChipStrip *strip, const Table &table, std::optional<QString> MarketKey::*filter, bool checkMark)
{
    for (const KeyLabel &entry : table) {
        const QString label = QString::fromUtf8(entry.label);
        Chip *chip = checkMark ? static_cast<Chip *>(new FilterChip(label))
                               : static_cast<Chip *>(new ChoiceChip(label));
        const QString value = QString::fromLatin1(entry.key);
        chip->setObjectName(QString::fromLatin1(checkMark ? "mode_" : "category_") + value);
        connect(chip, &QAbstractButton::clicked, this, [this, filter, value] {
            // Starting from the current key keeps the other filters: with "sell" chosen, pressing
            // "toys" asks for toys on sale, and pressing "sell" again then leaves toys in every
            // mode.
            MarketKey next = _key;
            // A second press on the selected chip clears its filter.
            next.*filter = _key.*filter == value ? std::nullopt : std::optional<QString>(value);
            showKey(next);
        });
        strip->addChip(chip);
        _chips.push_back({filter, value, chip});
    }
}

void MarketPage::showCity(const QString &name)
{
    _cityName = name;
    // An empty name gives the bare title, without a trailing separator.
    topBar()->setTitle(name.isEmpty() ? kTitle : kTitle + QStringLiteral(" · ") + name);
}

// The one place that changes the filter, so chips and feed cannot drift apart. Taking the key by
// value makes it fine to pass `_key` itself.
void MarketPage::showKey(MarketKey key)
{
    _key = std::move(key);
    // Every chip is set from the key, including the pressed one, whose own toggling may differ. An
    // unset filter equals no value, so it leaves its whole row unchecked.
    for (const FilterOption &c : _chips)
        c.chip->setChecked(_key.*c.filter == c.value);
    _feed->show(container(), marketProvider(_key));
}

void MarketPage::openListing(std::int64_t listingId)
{
    // Entries are not removed from `_shown` here, so one may outlast its card. The card is looked
    // up as well, since the sheet needs it as its anchor.
    const auto shown = _shown.find(listingId);
    QWidget *card = _feed->card(QString::number(listingId));
    if (shown == _shown.end() || !card)
        return;
    // Whether it was reported is read now, at opening; a sheet already open does not change.
    showListingDetails(card, shown->second, _reported.contains(listingId), [this, listingId] { report(listingId); });
}

void MarketPage::report(std::int64_t listingId)
{
    // Held by the sending callback, so the request does not go through the page.
    const std::shared_ptr<ContentRepository> repository = container().read(contentRepositoryProvider);
    openReportSheet(
        this, QStringLiteral("گزارش این آگهی"),
        [repository, listingId](ReportDraft report) { return repository->reportListing(listingId, std::move(report)); },
        [this, listingId] {
            // From now on, opening this listing again gives a disabled report button.
            _reported.insert(listingId);
            showSnack(kReportThanks);
        });
}

// The form hands nothing back, so the lists are invalidated even when it closes without posting.
void MarketPage::openForm()
{
    // Closed by posting, by back or by any other navigation: a new listing may be on any key.
    router().push(routes::kMarketNew, this, [this] { container().invalidateAll(marketProvider); });
}

} // namespace nestara
