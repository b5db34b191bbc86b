/*
 * Shows a MarketView under a top bar whose title follows the view's city, with a floating button
 * for posting a listing. City changes arrive by signal and showCity turns them into the title. The
 * button pushes the form route, and the callback handed over with that push invalidates every
 * marketProvider entry.
 */
#include "app/features/content/presentation/market_page.h"

#include "app/core/router/app_router.h"
#include "app/features/content/data/content_repository.h"
#include "app/features/content/presentation/community_views.h"

#include "platform/widgets/button.h"
#include "platform/widgets/top_bar.h"

namespace nestara {

namespace {
const QString kTitle = QStringLiteral("بازارچه خانواده");
} // namespace

MarketPage::MarketPage(const PageContext &context, QWidget *parent)
    : Page(context,
           PageOptions{.title = kTitle, .back = Back::Pop, .backFallback = routes::kHome,
                       .contentWidth = kFullContentWidth, .scrolls = false},
           parent),
      _market(new MarketView(context.container))
{
    setObjectName(QStringLiteral("marketPage"));
    addBodyWidget(_market, 1);
    connect(_market, &MarketView::cityNameChanged, this, &MarketPage::showCity);
    // The signal reports changes only, so the name the view already holds is applied once by hand.
    showCity(_market->cityName());

    auto *post = new platform::widgets::ExtendedFab(QStringLiteral("add"), QStringLiteral("ثبت آگهی"));
    post->setObjectName(QStringLiteral("postListing"));
    connect(post, &QAbstractButton::clicked, this, &MarketPage::openForm);
    setFloatingAction(post);
}

void MarketPage::showCity(const QString &name)
{
    // Built from kTitle each time, so names never pile up; an empty name leaves kTitle alone.
    topBar()->setTitle(name.isEmpty() ? kTitle : kTitle + QStringLiteral(" · ") + name);
}

void MarketPage::openForm()
{
    // Closed by posting, by back or by any other navigation: a new listing may be on any key.
    router().push(routes::kMarketNew, this, [this] { container().invalidateAll(marketProvider); });
}

} // namespace nestara
