/*
 * Shows the family journey as a page and, when a stage is tapped, pushes that stage's location,
 * built from its key, onto the router.
 */
#include "app/features/content/presentation/journey_page.h"

#include "app/core/router/app_router.h"
#include "app/features/content/presentation/content_views.h"

namespace nestara {

JourneyPage::JourneyPage(const PageContext &context, QWidget *parent)
    : Page(context, PageOptions{.title = QStringLiteral("مسیر خانواده"), .back = Back::Pop, .backFallback = routes::kHome},
           parent)
{
    addSection(new JourneyView(container(), [this](const QString &key) { router().push(journeyStageLocation(key)); }));
    addBodyStretch();
}

} // namespace nestara
