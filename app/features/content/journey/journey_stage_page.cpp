/*
 * Shows one stage, chosen by the key in the route. The constructor binds an AsyncView to that
 * key's provider, and stage() turns a reply into the page's title and content. That content is
 * built anew for a reply, except for the checklist, which is carried over while its items are
 * unchanged. Articles, services and benefits follow it, and a group with no entries leaves out its
 * heading too.
 */
#include "app/features/content/journey/journey_stage_page.h"

#include "app/core/router/app_router.h"
#include "app/features/content/common/content_column.h"
#include "app/features/content/common/content_tiles.h"
#include "app/features/content/journey/journey_cards.h"
#include "app/features/content/journey/journey_data.h"
#include "app/shared/widgets/async_view.h"
#include "app/shared/widgets/benefit_card.h"
#include "app/shared/widgets/decor.h"
#include "app/shared/widgets/service_tile.h"

#include "platform/widgets/top_bar.h"

namespace nestara {

using namespace platform::widgets;

JourneyStagePage::JourneyStagePage(const PageContext &context, QWidget *parent)
    : Page(context, PageOptions{.back = Back::Pop, .backFallback = routes::kJourney}, parent)
{
    // Read once and copied into the retry callback, so a retry invalidates the same family entry
    // the view is bound to.
    const QString key = stageKey();
    auto *view = new AsyncView<JourneyStage>([this](const JourneyStage &s) { return stage(s); },
                                             [this, key] { container().invalidate(journeyStageProvider(key)); });
    view->setObjectName(QStringLiteral("journey_stage_view"));
    addSection(view);
    addBodyStretch();
    view->bind(container(), journeyStageProvider(key));
}

QString JourneyStagePage::stageKey() const { return route().pathParameter(QStringLiteral("key")); }

QWidget *JourneyStagePage::stage(const JourneyStage &stage)
{
    // The page options carry no title, so the bar gets its title only here, when a stage is built.
    topBar()->setTitle(stage.title());
    ContentColumn column;
    column.add(namedText(stage.description(), &TextTheme::bodyLarge, "description"));

    column.add(new SectionTitle(QStringLiteral("فهرست کارهای این مرحله"), QStringLiteral("checklist")));
    const QStringList items(stage.checklist().begin(), stage.checklist().end());
    // The same list after a reload keeps its ticks: the list moves into the new content.
    if (!_checklist || items != _checklistItems) {
        // Items are compared by text and order: "A, B" turned into "B, A" makes a fresh list,
        // because ticks are stored as positions and would otherwise land on the wrong items. The
        // QPointer also reads null once the old list has been destroyed, which leads here too.
        _checklist = new Checklist(items);
        _checklistItems = items;
    }
    // Reuse works only while the earlier content still exists: adding the list here takes it out
    // of there, so it is not destroyed along with that content.
    column.add(_checklist);

    if (!stage.articles().empty()) {
        column.add(new SectionTitle(QStringLiteral("آموزش"), QStringLiteral("menu_book")));
        for (const Article &article : stage.articles()) {
            // The article is captured by value because the stage reference serves only this call.
            // The tap hands the whole article to the route, not just an id.
            ListTile *tile = addTileCard(column.widget(), article.title(), article.summary(), 2,
                                         [this, article] { router().push(routes::kArticle, article); });
            tile->setLeadingIcon(QStringLiteral("article"));
        }
    }
    if (!stage.services().empty()) {
        column.add(new SectionTitle(QStringLiteral("خدمات نزدیک شما"), QStringLiteral("location_on")));
        for (const ServiceCenter &center : stage.services())
            column.add(new ServiceTile(center));
    }
    if (!stage.benefits().empty()) {
        column.add(new SectionTitle(QStringLiteral("حمایت‌های این مرحله"), QStringLiteral("volunteer_activism")));
        for (const Benefit &benefit : stage.benefits())
            column.add(new BenefitCard(benefit));
    }
    return column.finish();
}

} // namespace nestara
