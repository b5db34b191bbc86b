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
    const ApiResponse response = co_await _client->get(QStringLiteral("/market"), params.query());
    co_return pj::listOf<MarketItem>(response.body, &MarketItem::fromJson);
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
