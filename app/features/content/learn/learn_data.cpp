/*
 * Fetches the articles of one section and exposes the request as a provider family, so each
 * section key has its own asynchronous list.
 */
#include "app/features/content/learn/learn_data.h"

#include "app/core/network/query_params.h"

namespace nestara {

namespace pj = platform::json;
using platform::state::Ref;

// The section is taken by value, so the coroutine owns its copy while suspended.
QCoro::Task<std::vector<Article>> ContentRepository::articles(QString section)
{
    QueryParams params;
    params.add(QStringLiteral("section"), section);
    auto fetching = _client->fetch<std::vector<Article>>(QStringLiteral("/articles"), params.query(),
        [](const pj::Json &body) { return pj::listOf<Article>(body, &Article::fromJson); });
    co_return co_await std::move(fetching);
}

const platform::state::FutureProviderFamily<std::vector<Article>, QString> articlesProvider{
    "articles", [](Ref &ref, const QString &section) -> QCoro::Task<std::vector<Article>> {
        // The local keeps its hold on the repository until the awaited request ends.
        const auto repository = ref.watch(contentRepositoryProvider);
        co_return co_await repository->articles(section);
    }};

} // namespace nestara
