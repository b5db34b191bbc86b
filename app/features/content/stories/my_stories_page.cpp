/*
 * Lists the family's own stories in a Feed fed by myStoriesProvider. The constructor does all the
 * work: it describes the cards, adds the feed to the page, invalidates the provider and then shows
 * it. One function, showStory, fills both new and updated cards, so the two cannot drift apart.
 */
#include "app/features/content/stories/my_stories_page.h"

#include "app/core/router/app_router.h"
#include "app/features/content/common/feed.h"
#include "app/features/content/common/own_post_card.h"
#include "app/features/content/stories/stories_data.h"

namespace nestara {

namespace {

QString storyLine(const Story &story) { return story.authorAlias() + QStringLiteral(" · ") + storyTopicLabel(story.topic()); }

void showStory(QWidget *card, const OwnPost<Story> &own)
{
    // The cast relies on the create callback below, which makes nothing but OwnPostCard.
    static_cast<OwnPostCard *>(card)->showPost(own.post.title(), storyLine(own.post), own.review);
}

} // namespace

MyStoriesPage::MyStoriesPage(const PageContext &context, QWidget *parent)
    : Page(context,
           PageOptions{.title = QStringLiteral("داستان‌های من"), .back = Back::Pop, .backFallback = routes::kStories,
                       .contentWidth = kFullContentWidth, .scrolls = false},
           parent)
{
    setObjectName(QStringLiteral("myStoriesPage"));
    // No header widget above this list. Cards are keyed by story id, so the key stays the same
    // when a review changes.
    _feed = new Feed<OwnPost<Story>>(
        nullptr, {.listName = QStringLiteral("myStoriesList"),
                  .accessibleName = QStringLiteral("فهرست تجربه‌های من"),
                  .emptyMessage = QStringLiteral("هنوز تجربه‌ای ننوشته‌اید."),
                  .emptyIcon = QStringLiteral("edit_note"),
                  .cards = {.key = [](const OwnPost<Story> &own) { return QString::number(own.post.id()); },
                            .create = [](const OwnPost<Story> &own) {
                                auto *card = new OwnPostCard;
                                showStory(card, own);
                                return card;
                            },
                            .update = &showStory}});
    addFillingSection(_feed);
    // Every visit asks again: a decision may have come since.
    container().invalidate(myStoriesProvider);
    // Comes after the invalidate, so the feed does not start from an earlier visit's answer.
    _feed->show(container(), myStoriesProvider);
}

} // namespace nestara
