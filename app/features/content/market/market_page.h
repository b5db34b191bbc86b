#pragma once

#include "app/core/page/page.h"
#include "app/features/content/data/content_repository.h"

#include "app/shared/models/market_item.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace platform::widgets {
class Chip;
}

namespace nestara {

class ChipStrip;
template <typename T>
class Feed;

// The family marketplace of the family's city, filtered by mode and goods category, each chip
// cleared by a second press. The listing form opens over it; whenever the form closes the whole
// market is loaded afresh.
class MarketPage : public Page {
    Q_OBJECT
public:
    explicit MarketPage(const PageContext &context, QWidget *parent = nullptr);

    const MarketKey &key() const { return _key; }
    // The details sheet of the listing shown with this id.
    void openListing(std::int64_t listingId);

private:
    // One filter chip: the key's field it sets and the value it sets it to.
    struct FilterOption {
        std::optional<QString> MarketKey::*filter;
        QString value;
        platform::widgets::Chip *chip;
    };

    template <typename Table>
    void addChips(ChipStrip *strip, const Table &table, std::optional<QString> MarketKey::*filter, bool checkMark);
    void showCity(const QString &name);
    void showKey(MarketKey key);
    void report(std::int64_t listingId);
    void openForm();

    MarketKey _key;
    QString _cityName;
    std::vector<FilterOption> _chips;
    Feed<MarketItem> *_feed;
    std::map<std::int64_t, MarketItem> _shown;  // what each card shows, for its details
    std::set<std::int64_t> _reported;           // this visit's reports
};

} // namespace nestara
