#include "app/features/content/stories/stories_data.h"

#include "app/core/network/query_params.h"
#include "app/core/session/session_scope.h"

namespace nestara {

namespace pj = platform::json;
using platform::state::Ref;

QCoro::Task<std::vector<Story>> ContentRepository::stories(std::optional<QString> topic)
{
    QueryParams params;
    params.addIfPresent(QStringLiteral("topic"), topic);
    const ApiResponse response = co_await _client->get(QStringLiteral("/stories"), params.query());
    co_return pj::listOf<Story>(response.body, &Story::fromJson);
}

QCoro::Task<> ContentRepository::likeStory(std::int64_t id)
{
    co_await _client->post(QStringLiteral("/stories/%1/like").arg(id));
}

QCoro::Task<> ContentRepository::submitStory(StoryDraft story)
{
    co_await _client->post(QStringLiteral("/stories"), story.toJson());
}

const platform::state::FutureProviderFamily<std::vector<Story>, std::optional<QString>> storiesProvider{
    "stories", [](Ref &ref, const std::optional<QString> &topic) -> QCoro::Task<std::vector<Story>> {
        const auto repository = ref.watch(contentRepositoryProvider);
        co_return co_await repository->stories(topic);
    },
    signedInScope};

} // namespace nestara
