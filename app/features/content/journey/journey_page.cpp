/*
 * Shows the journey's stages as a column of cards. The constructor binds an AsyncView to
 * journeyProvider; the view calls stages() to build the content from a journey, and its second
 * callback invalidates the provider so that the journey is fetched anew. Tapping a card pushes
 * that stage's page.
 */
#include "app/features/content/journey/journey_page.h"

#include "app/core/router/app_router.h"
#include "app/core/utils/format.h"
#include "app/features/content/common/content_column.h"
#include "app/features/content/common/content_tiles.h"
#include "app/features/content/journey/journey_cards.h"
#include "app/features/content/journey/journey_data.h"
#include "app/shared/widgets/async_view.h"

#include "platform/widgets/text.h"
#include "platform/widgets/theme_scope.h"

#include <QVBoxLayout>

namespace nestara {

using namespace platform::widgets;

JourneyPage::JourneyPage(const PageContext &context, QWidget *parent)
    : Page(context, PageOptions{.title = QStringLiteral("مسیر خانواده"), .back = Back::Pop, .backFallback = routes::kHome},
           parent)
{
    auto *view = new AsyncView<Journey>([this](const Journey &journey) { return stages(journey); },
                                        [this] { container().invalidate(journeyProvider); });
    view->setObjectName(QStringLiteral("journey_view"));
    addSection(view);
    addBodyStretch();
    view->bind(container(), journeyProvider);
}

QWidget *JourneyPage::stages(const Journey &journey)
{
    ContentColumn column;
    column.add(namedText(QStringLiteral("در هر مرحله، آموزش‌ها، خدمات و حمایت‌های مرتبط را ببینید."), &TextTheme::bodyMedium,
                         "intro"));
    column.addSpace(ThemeScope::of(column.widget()).spacing.xs);
    for (const JourneyStageSummary &stage : journey.stages()) {
        // Stages are matched by key, not by order number. If no key equals the current one, no
        // card is marked and they all get the chevron.
        const bool isCurrent = journey.current() == stage.key();
        // The key is copied into the callback because a tap comes long after this call, when the
        // journey reference may no longer be valid.
        column.add(new JourneyStageCard(toPersianDigits(stage.order()), stage.title(), stage.description(), isCurrent,
                                        [this, key = stage.key()] { router().push(journeyStageLocation(key)); }));
    }
    return column.finish();
}

} // namespace nestara
