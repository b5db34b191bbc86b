/*
 * Holds the story calls of ContentRepository and the two providers that serve story lists to the
 * pages. A page watches a provider, the provider calls the repository, and the repository sends
 * the request and decodes the reply. Likes, reports and new stories bypass the providers, so a
 * caller that wants fresh lists must invalidate them itself.
 */
#include "app/features/content/stories/stories_data.h"

#include "app/core/network/query_params.h"
#include "app/core/session/session_scope.h"

namespace nestara {

namespace pj = platform::json;
using platform::state::Ref;

QCoro::Task<std::vector<Story>> ContentRepository::stories(std::optional<QString> topic)
{
    QueryParams params;
    // Without a topic the parameter is left out altogether, which asks for stories of every topic.
    params.addIfPresent(QStringLiteral("topic"), topic);
    auto fetching = _client->fetch<std::vector<Story>>(QStringLiteral("/stories"), params.query(),
        [](const pj::Json &body) { return pj::listOf<Story>(body, &Story::fromJson); });
    co_return co_await std::move(fetching);
}

QCoro::Task<> ContentRepository::likeStory(std::int64_t id)
{
    // Id 42 gives "/stories/42/like".
    const QString path = QStringLiteral("/stories/%1/like").arg(id);
    auto liking = _client->post(path);
    co_await std::move(liking);
}

QCoro::Task<> ContentRepository::submitStory(StoryDraft story)
{
    auto sending = _client->post(QStringLiteral("/stories"), story.toJson());
    co_await std::move(sending);
}

QCoro::Task<std::vector<OwnPost<Story>>> ContentRepository::myStories()
{
    auto fetching = _client->fetch<std::vector<OwnPost<Story>>>(QStringLiteral("/me/stories"), {},
        [](const pj::Json &body) {
            // Two decoders are nested: listOf hands over each element, and OwnPost decodes it with
            // Story::fromJson for the story inside.
            return pj::listOf<OwnPost<Story>>(
                body, [](const pj::Json &json) { return OwnPost<Story>::fromJson(json, &Story::fromJson); });
        });
    co_return co_await std::move(fetching);
}

QCoro::Task<> ContentRepository::reportStory(std::int64_t id, ReportDraft report)
{
    const QString path = QStringLiteral("/stories/%1/report").arg(id);
    auto reporting = _client->post(path, report.toJson());
    co_await std::move(reporting);
}

const platform::state::FutureProviderFamily<std::vector<Story>, std::optional<QString>> storiesProvider{
    "stories", [](Ref &ref, const std::optional<QString> &topic) -> QCoro::Task<std::vector<Story>> {
        // This local copy of the shared pointer lives in the coroutine's frame, so the repository
        // outlasts the request.
        const auto repository = ref.watch(contentRepositoryProvider);
        co_return co_await repository->stories(topic);
    },
    signedInScope};

const platform::state::FutureProvider<std::vector<OwnPost<Story>>> myStoriesProvider{
    "myStories", [](Ref &ref) -> QCoro::Task<std::vector<OwnPost<Story>>> {
        const auto repository = ref.watch(contentRepositoryProvider);
        co_return co_await repository->myStories();
    },
    signedInScope};

} // namespace nestara
