/*
 * Shows one journey stage, chosen by the key in the route, with the top bar following the stage's
 * title and tapped articles pushed onto the router.
 */
#include "app/features/content/presentation/journey_stage_page.h"

#include "app/core/router/app_router.h"
#include "app/features/content/presentation/content_views.h"

#include "platform/widgets/top_bar.h"

namespace nestara {

JourneyStagePage::JourneyStagePage(const PageContext &context, QWidget *parent)
    : Page(context, PageOptions{.back = Back::Pop, .backFallback = routes::kJourney}, parent),
      _view(new JourneyStageView(container(), stageKey(),
                                 [this](const Article &article) { router().push(routes::kArticle, article); }))
{
    // A stage already cached has its title before the page could listen.
    topBar()->setTitle(_view->title());
    connect(_view, &JourneyStageView::titleChanged, topBar(), &platform::widgets::TopBar::setTitle);
    addSection(_view);
    addBodyStretch();
}

// Called while the constructor is still initialising _view, so it may use only what the Page base
// has already set up.
QString JourneyStagePage::stageKey() const { return route().pathParameter(QStringLiteral("key")); }

} // namespace nestara
