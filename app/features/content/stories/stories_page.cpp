/*
 * Shows published stories as a feed with topic chips above it, and lets the family like or report
 * each one. showTopic is the single way to change topic: it sets _topic, the checked chip and the
 * provider the feed shows. A like runs through an Action owned by the story's card and reloads the
 * current list on success. Reports go through a sheet, and their ids are remembered in _reported
 * so that cards made later are marked too.
 */
#include "app/features/content/stories/stories_page.h"

#include "app/core/router/app_router.h"
#include "app/features/content/common/feed.h"
#include "app/features/content/common/report_sheet.h"
#include "app/features/content/stories/stories_data.h"
#include "app/shared/widgets/story_card.h"

#include "platform/widgets/button.h"
#include "platform/widgets/chip.h"
#include "platform/widgets/top_bar.h"


namespace nestara {

using namespace platform::widgets;

StoriesPage::StoriesPage(const PageContext &context, QWidget *parent)
    : Page(context,
           PageOptions{.title = QStringLiteral("یک خانواده، یک تجربه"), .back = Back::Pop,
                       .backFallback = routes::kHome, .contentWidth = kFullContentWidth, .scrolls = false},
           parent),
      _topic(route().queryValue(QStringLiteral("topic")))
{
    setObjectName(QStringLiteral("storiesPage"));
    auto *chips = new ChipStrip;
    // Captures by reference because it is called only inside this constructor. The click handler
    // outlives it and so copies the key.
    auto addTopic = [&](std::optional<QString> key, const QString &label) {
        auto *chip = new ChoiceChip(label);
        chip->setObjectName(QStringLiteral("topic_") + key.value_or(QStringLiteral("all")));
        connect(chip, &QAbstractButton::clicked, this, [this, key] { showTopic(key); });
        chips->addChip(chip);
        _chips.emplace_back(key, chip);
    };
    // The chip without a key stands for all topics and matches an empty _topic.
    addTopic(std::nullopt, QStringLiteral("همه"));
    for (const StoryTopic &t : storyTopics)
        addTopic(QString::fromLatin1(t.key), QString::fromUtf8(t.label));

    _feed = new Feed<Story>(
        chips, {.listName = QStringLiteral("storiesList"),
                .accessibleName = QStringLiteral("فهرست تجربه‌ها"),
                .emptyMessage = QStringLiteral("هنوز تجربه‌ای در این موضوع ثبت نشده است."),
                .emptyIcon = QStringLiteral("inbox"),
                .cards = {.key = [](const Story &s) { return QString::number(s.id()); },
                          .create = [this](const Story &s) { return storyCard(s); },
                          .update = [](QWidget *card, const Story &s) { static_cast<StoryCard *>(card)->setStory(s); }}});
    addFillingSection(_feed);
    // Must follow the chips and the feed, since showTopic uses both. It takes its argument by
    // value, so passing _topic itself is fine.
    showTopic(_topic);

    // Coming back from the form does not reload: a story shows only once it has been reviewed.
    auto *mine = new IconButton(QStringLiteral("person"), QStringLiteral("داستان‌های من"));
    mine->setObjectName(QStringLiteral("myStories"));
    connect(mine, &QAbstractButton::clicked, this, [this] { router().push(routes::kMyStories); });
    topBar()->addAction(mine);

    auto *write = new ExtendedFab(QStringLiteral("edit"), QStringLiteral("تجربه من"));
    write->setObjectName(QStringLiteral("writeStory"));
    connect(write, &QAbstractButton::clicked, this, [this] { router().push(routes::kStoryNew); });
    setFloatingAction(write);
}

void StoriesPage::showTopic(std::optional<QString> topic)
{
    _topic = std::move(topic);
    // Two empty optionals compare equal, and an empty one never equals a key, so at most one chip
    // matches. A topic from the route that is not in storyTopics checks no chip, yet the feed
    // still asks for it.
    for (auto &[key, chip] : _chips)
        chip->setChecked(key == _topic);
    _feed->show(container(), storiesProvider(_topic));
}

// Each card has its own like action: likes of different stories may overlap, a second press on
// one under way is ignored, and its button shows the wait. A failed like shows nothing and
// reloads nothing: the button simply takes presses again.
StoryCard *StoriesPage::storyCard(const Story &story)
{
    // The callbacks capture the id and not the story, because the reference may be gone when a
    // button is pressed.
    const std::int64_t id = story.id();
    auto *card = new StoryCard(story, [this, id] { like(id); }, [this, id] { report(id); });
    // A card built after a reload or a topic change starts unmarked, so an earlier report is put
    // back on it here.
    if (_reported.contains(id))
        card->showReported();
    // The card is the action's parent, so the action goes when the card does. The empty handler is
    // what keeps a failed like silent.
    auto *liking = new Action(
        card, [this, id](ActionScope &scope) { return sendLike(scope, id); }, [](std::exception_ptr) {});
    liking->setObjectName(QStringLiteral("like"));
    // Busy, not disabled: the focus stays on the button the family pressed.
    connect(liking, &Action::runningChanged, card->likeButton(), &Button::setBusy);
    return card;
}

void StoriesPage::like(std::int64_t storyId)
{
    // Finds the action by the object name given in storyCard, so the two names must stay equal. A
    // story that has no card now is passed over.
    if (QWidget *card = _feed->card(QString::number(storyId)))
        card->findChild<Action *>(QStringLiteral("like"), Qt::FindDirectChildrenOnly)->trigger();
}

void StoriesPage::report(std::int64_t storyId)
{
    auto *card = static_cast<StoryCard *>(_feed->card(QString::number(storyId)));
    if (!card)
        return;
    // Held by the send callback below, so the repository stays alive for as long as the sheet may
    // send.
    const std::shared_ptr<ContentRepository> repository = container().read(contentRepositoryProvider);
    openReportSheet(
        card, QStringLiteral("گزارش این تجربه"),
        [repository, storyId](ReportDraft report) { return repository->reportStory(storyId, std::move(report)); },
        [this, storyId] {
            // Recorded before the card is looked up, so the report is remembered even when the
            // story is no longer on show.
            _reported.insert(storyId);
            // The card is looked up again instead of captured: the feed may have dropped or
            // replaced it while the sheet was open.
            if (auto *shown = static_cast<StoryCard *>(_feed->card(QString::number(storyId))))
                shown->showReported();
            showSnack(kReportThanks);
        });
}

QCoro::Task<> StoriesPage::sendLike(ActionScope &scope, std::int64_t storyId)
{
    const std::shared_ptr<ContentRepository> repository = container().read(contentRepositoryProvider);
    auto liking = repository->likeStory(storyId);
    // A failure throws here, so the reload below runs only after a like that went through.
    co_await scope(std::move(liking));
    // _topic is read after the wait, so this refreshes the list on show when the like ends.
    container().invalidate(storiesProvider(_topic));
}

} // namespace nestara
