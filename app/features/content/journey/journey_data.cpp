/*
 * Fetches the journey and its single stages, and defines the providers that cache the replies. A
 * provider obtains the repository, whose method requests the path and parses the JSON body into a
 * model. Both providers are bound to signedInScope.
 */
#include "app/features/content/journey/journey_data.h"

#include "app/core/session/session_scope.h"

#include <QUrl>

namespace nestara {

namespace pj = platform::json;
using platform::state::Ref;

QCoro::Task<Journey> ContentRepository::journey()
{
    auto fetching = _client->fetch<Journey>(QStringLiteral("/journey"), QUrlQuery(),
        [](const pj::Json &body) { return Journey::fromJson(body); });
    co_return co_await std::move(fetching);
}

// The key is taken by value so that the coroutine's frame owns it.
QCoro::Task<JourneyStage> ContentRepository::journeyStage(QString key)
{
    // The key comes from the service's journey reply: encoded as one path segment so that a '/',
    // '?' or '#' in it cannot reach another endpoint.
    const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(key));
    // A key "a/b" gives "/journey/a%2Fb". Percent-encoded text is plain ASCII, so reading it as
    // Latin-1 above loses nothing.
    auto fetching = _client->fetch<JourneyStage>(QStringLiteral("/journey/") + segment, QUrlQuery(),
        [](const pj::Json &body) { return JourneyStage::fromJson(body); });
    co_return co_await std::move(fetching);
}

const platform::state::FutureProvider<Journey> journeyProvider{
    "journey", [](Ref &ref) -> QCoro::Task<Journey> {
        // The shared pointer stays in this frame during the wait, keeping the repository alive for
        // its running member coroutine.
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
