#include "app/features/content/market/market_data.h"

#include "app/core/network/query_params.h"

namespace nestara {

namespace pj = platform::json;
using platform::state::Ref;

QCoro::Task<std::vector<MarketItem>> ContentRepository::market(MarketKey key)
{
    QueryParams params;
    params.addIfPresent(QStringLiteral("city_id"), key.cityId)
        .addIfPresent(QStringLiteral("category"), key.category)
        .addIfPresent(QStringLiteral("mode"), key.mode);
    auto fetching = _client->fetch<std::vector<MarketItem>>(QStringLiteral("/market"), params.query(),
        [](const pj::Json &body) { return pj::listOf<MarketItem>(body, &MarketItem::fromJson); });
    co_return co_await std::move(fetching);
}

QCoro::Task<> ContentRepository::createMarketItem(MarketItemDraft item)
{
    co_await _client->post(QStringLiteral("/market"), item.toJson());
}

const platform::state::FutureProviderFamily<std::vector<MarketItem>, MarketKey> marketProvider{
    "market", [](Ref &ref, const MarketKey &key) -> QCoro::Task<std::vector<MarketItem>> {
        const auto repository = ref.watch(contentRepositoryProvider);
        co_return co_await repository->market(key);
    }};

} // namespace nestara
