#pragma once

#include "app/core/page/page.h"

#include <QPointer>

#include <cstdint>
#include <optional>

class QVBoxLayout;

namespace platform::widgets {
class PullToRefresh;
}

namespace nestara {

class AsyncViewBase;

// The family club: the membership card and the partners' offers, locked by the card's number of
// children. Pulling down (or F5) reloads both.
class ClubPage : public Page {
    Q_OBJECT
public:
    explicit ClubPage(const PageContext &context, QWidget *parent = nullptr);

    platform::widgets::PullToRefresh *refresher() const { return _refresh; }

private:
    void refresh();
    void showOffers();

    std::optional<std::int64_t> _cityId;
    std::int64_t _children = 0;
    QVBoxLayout *_offers;
    QPointer<AsyncViewBase> _offerList;
    platform::widgets::PullToRefresh *_refresh;
};

} // namespace nestara
