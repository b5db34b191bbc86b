/*
 * Puts a StoryForm on a page and sends its draft through one Action. The form's submitRequested
 * triggers the action, which runs send; the action also drives the busy state of the submit
 * button.
 */
#include "app/features/content/stories/story_new_page.h"

#include "app/core/router/app_router.h"
#include "app/features/content/stories/stories_data.h"
#include "app/features/content/stories/story_form.h"

#include "platform/widgets/button.h"

namespace nestara {

StoryNewPage::StoryNewPage(const PageContext &context, QWidget *parent)
    : Page(context,
           PageOptions{.title = QStringLiteral("تجربه خانواده ما"), .back = Back::Pop, .backFallback = routes::kStories},
           parent),
      _form(new StoryForm), _send(action([this](ActionScope &scope) { return send(scope); }))
{
    setObjectName(QStringLiteral("storyNewPage"));
    addSection(_form);

    // The button and Enter run one single-flight action: a double press sends one story.
    _send->bindBusy(_form->submitButton());
    connect(_form, &StoryForm::submitRequested, _send, &Action::trigger);
}

QCoro::Task<> StoryNewPage::send(ActionScope &scope)
{
    const std::shared_ptr<ContentRepository> repository = container().read(contentRepositoryProvider);
    // The draft is taken once, before the wait, so typing during the send does not change what is
    // sent.
    auto sending = repository->submitStory(_form->draft());
    // A failure leaves the coroutine here, so the thanks and the step back follow only a stored
    // story.
    co_await scope(std::move(sending));
    showSnack(QStringLiteral("ممنون! تجربه شما پس از بررسی منتشر می‌شود."), 4000);
    goBack();
}

} // namespace nestara
