#include "app/features/content/data/content_repository.h"

#include "app/core/network/api_providers.h"
#include "app/core/network/query_params.h"

#include <QUrl>

namespace nestara {

namespace pj = platform::json;
using platform::state::Ref;

QCoro::Task<std::vector<MarketItem>> ContentRepository::market(MarketKey key)
{
    QueryParams params;
    params.addIfPresent(QStringLiteral("city_id"), key.cityId)
        .addIfPresent(QStringLiteral("category"), key.category)
        .addIfPresent(QStringLiteral("mode"), key.mode);
    const ApiResponse response = co_await _client->get(QStringLiteral("/market"), params.query());
    co_return pj::listOf<MarketItem>(response.body, &MarketItem::fromJson);
}

QCoro::Task<> ContentRepository::createMarketItem(MarketItemDraft item)
{
    co_await _client->post(QStringLiteral("/market"), item.toJson());
}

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

QCoro::Task<std::vector<ClubOffer>> ContentRepository::clubOffers(std::optional<std::int64_t> cityId)
{
    QueryParams params;
    params.addIfPresent(QStringLiteral("city_id"), cityId);
    const ApiResponse response = co_await _client->get(QStringLiteral("/club/offers"), params.query());
    co_return pj::listOf<ClubOffer>(response.body, &ClubOffer::fromJson);
}

QCoro::Task<ClubCard> ContentRepository::clubCard()
{
    const ApiResponse response = co_await _client->get(QStringLiteral("/club/card"));
    co_return ClubCard::fromJson(response.body);
}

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

QCoro::Task<std::vector<Article>> ContentRepository::articles(QString section)
{
    QueryParams params;
    params.add(QStringLiteral("section"), section);
    const ApiResponse response = co_await _client->get(QStringLiteral("/articles"), params.query());
    co_return pj::listOf<Article>(response.body, &Article::fromJson);
}

const platform::state::Provider<std::shared_ptr<ContentRepository>> contentRepositoryProvider{
    "contentRepository", [](Ref &ref) { return std::make_shared<ContentRepository>(ref.watch(apiClientProvider)); }};

const platform::state::FutureProviderFamily<std::vector<MarketItem>, MarketKey> marketProvider{
    "market", [](Ref &ref, const MarketKey &key) -> QCoro::Task<std::vector<MarketItem>> {
        const auto repository = ref.watch(contentRepositoryProvider);
        co_return co_await repository->market(key);
    }};

const platform::state::FutureProviderFamily<std::vector<Story>, std::optional<QString>> storiesProvider{
    "stories", [](Ref &ref, const std::optional<QString> &topic) -> QCoro::Task<std::vector<Story>> {
        const auto repository = ref.watch(contentRepositoryProvider);
        co_return co_await repository->stories(topic);
    }};

const platform::state::FutureProviderFamily<std::vector<ClubOffer>, std::optional<std::int64_t>> clubOffersProvider{
    "clubOffers", [](Ref &ref, const std::optional<std::int64_t> &cityId) -> QCoro::Task<std::vector<ClubOffer>> {
        const auto repository = ref.watch(contentRepositoryProvider);
        co_return co_await repository->clubOffers(cityId);
    }};

const platform::state::FutureProvider<ClubCard> clubCardProvider{
    "clubCard", [](Ref &ref) -> QCoro::Task<ClubCard> {
        const auto repository = ref.watch(contentRepositoryProvider);
        co_return co_await repository->clubCard();
    }};

const platform::state::FutureProvider<Journey> journeyProvider{
    "journey", [](Ref &ref) -> QCoro::Task<Journey> {
        const auto repository = ref.watch(contentRepositoryProvider);
        co_return co_await repository->journey();
    }};

const platform::state::FutureProviderFamily<JourneyStage, QString> journeyStageProvider{
    "journeyStage", [](Ref &ref, const QString &key) -> QCoro::Task<JourneyStage> {
        const auto repository = ref.watch(contentRepositoryProvider);
        co_return co_await repository->journeyStage(key);
    }};

const platform::state::FutureProviderFamily<std::vector<Article>, QString> articlesProvider{
    "articles", [](Ref &ref, const QString &section) -> QCoro::Task<std::vector<Article>> {
        const auto repository = ref.watch(contentRepositoryProvider);
        co_return co_await repository->articles(section);
    }};

} // namespace nestara
