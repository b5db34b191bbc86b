#pragma once

#include "app/core/page/page.h"
#include "app/shared/models/market_item.h"
#include "app/shared/models/post_review.h"

#include <cstdint>

namespace nestara {

template <typename T>
class Feed;

// "آگهی‌های من": the family's own listings, newest first, each with what became of it and why,
// and its remove button, which asks first.
class MyListingsPage : public Page {
    Q_OBJECT
public:
    explicit MyListingsPage(const PageContext &context, QWidget *parent = nullptr);

    // Asks, then removes the listing; while its removal is under way a request is ignored.
    void askToRemove(std::int64_t listingId);

private:
    QWidget *listingCard(const OwnPost<MarketItem> &own);
    QCoro::Task<> remove(ActionScope &scope, std::int64_t listingId);

    Feed<OwnPost<MarketItem>> *_feed;
};

} // namespace nestara
