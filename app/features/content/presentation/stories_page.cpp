/*
 * Wraps a StoriesView in a page and adds a floating button that pushes the story form. The list,
 * its topics and its loading belong to the view; the page only hands it the container and the
 * first topic.
 */
#include "app/features/content/presentation/stories_page.h"

#include "app/core/router/app_router.h"
#include "app/features/content/presentation/community_views.h"

#include "platform/widgets/button.h"

namespace nestara {

// The topic is read from the route here, once; route() can be used because the Page base is built
// first.
StoriesPage::StoriesPage(const PageContext &context, QWidget *parent)
    : Page(context,
           PageOptions{.title = QStringLiteral("یک خانواده، یک تجربه"), .back = Back::Pop,
                       .backFallback = routes::kHome, .contentWidth = kFullContentWidth, .scrolls = false},
           parent),
      _stories(new StoriesView(context.container, route().queryValue(QStringLiteral("topic"))))
{
    setObjectName(QStringLiteral("storiesPage"));
    addBodyWidget(_stories, 1);

    // Coming back from the form does not reload: a story shows only once it has been reviewed.
    auto *write = new platform::widgets::ExtendedFab(QStringLiteral("edit"), QStringLiteral("تجربه من"));
    write->setObjectName(QStringLiteral("writeStory"));
    connect(write, &QAbstractButton::clicked, this, [this] { router().push(routes::kStoryNew); });
    setFloatingAction(write);
}

} // namespace nestara
