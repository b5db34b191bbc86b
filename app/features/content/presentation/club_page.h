#pragma once

#include "app/core/page/page.h"

namespace platform::widgets {
class PullToRefresh;
}

namespace nestara {

class ClubView;

// The family club: the membership card and the partners' offers, locked by the card's number of
// children. Pulling down (or F5) reloads both.
class ClubPage : public Page {
    Q_OBJECT
public:
    explicit ClubPage(const PageContext &context, QWidget *parent = nullptr);

    platform::widgets::PullToRefresh *refresher() const { return _refresh; }

private:
    ClubView *_club;
    platform::widgets::PullToRefresh *_refresh;
};

} // namespace nestara
