#include "app/features/content/learn/learn_data.h"

#include "app/core/network/query_params.h"

namespace nestara {

namespace pj = platform::json;
using platform::state::Ref;

QCoro::Task<std::vector<Article>> ContentRepository::articles(QString section)
{
    QueryParams params;
    params.add(QStringLiteral("section"), section);
    const ApiResponse response = co_await _client->get(QStringLiteral("/articles"), params.query());
    co_return pj::listOf<Article>(response.body, &Article::fromJson);
}

const platform::state::FutureProviderFamily<std::vector<Article>, QString> articlesProvider{
    "articles", [](Ref &ref, const QString &section) -> QCoro::Task<std::vector<Article>> {
        const auto repository = ref.watch(contentRepositoryProvider);
        co_return co_await repository->articles(section);
    }};

} // namespace nestara
