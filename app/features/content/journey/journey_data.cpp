#include "app/features/content/journey/journey_data.h"

#include "app/core/session/session_scope.h"

#include <QUrl>

namespace nestara {

namespace pj = platform::json;
using platform::state::Ref;

QCoro::Task<Journey> ContentRepository::journey()
{
    const ApiResponse response = co_await _client->get(QStringLiteral("/journey"));
    co_return Journey::fromJson(response.body);
}

QCoro::Task<JourneyStage> ContentRepository::journeyStage(QString key)
{
    // The key comes from the service's journey reply: encoded as one path segment so that a '/',
    // '?' or '#' in it cannot reach another endpoint.
    const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(key));
    const ApiResponse response = co_await _client->get(QStringLiteral("/journey/") + segment);
    co_return JourneyStage::fromJson(response.body);
}

const platform::state::FutureProvider<Journey> journeyProvider{
    "journey", [](Ref &ref) -> QCoro::Task<Journey> {
        const auto repository = ref.watch(contentRepositoryProvider);
        co_return co_await repository->journey();
    },
    signedInScope};

const platform::state::FutureProviderFamily<JourneyStage, QString> journeyStageProvider{
    "journeyStage", [](Ref &ref, const QString &key) -> QCoro::Task<JourneyStage> {
        const auto repository = ref.watch(contentRepositoryProvider);
        co_return co_await repository->journeyStage(key);
    },
    signedInScope};

} // namespace nestara
