#include "app/features/content/presentation/club_page.h"

#include "app/features/content/presentation/community_views.h"

#include "platform/widgets/pull_to_refresh.h"

namespace nestara {

using platform::widgets::PullToRefresh;

ClubPage::ClubPage(const PageContext &context, QWidget *parent)
    : Page(context, PageOptions{.title = QStringLiteral("باشگاه خانواده")}, parent),
      _club(new ClubView(container())),
      _refresh(pullToRefresh())
{
    addSection(_club);
    addBodyStretch();
    // F5 works wherever the focus is on this page (the rail included) while the club is shown.
    _refresh->setRefreshKeyContext(Qt::WindowShortcut);
    connect(_refresh, &PullToRefresh::refreshRequested, this, [this] {
        _club->refresh();
        // Done at once: the card and the offers show their new replies as they come.
        _refresh->setRefreshing(false);
    });
}

} // namespace nestara
