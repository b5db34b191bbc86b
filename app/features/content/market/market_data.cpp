/*
 * Carries the market's requests: reading listings by filter, posting, reporting and removing one,
 * and reading the family's own. The two providers at the end wrap the reads for the pages. The
 * writes leave those providers alone, so whoever calls them must invalidate what has become stale,
 * as the market page does when the posting form closes.
 */
#include "app/features/content/market/market_data.h"

#include "app/core/network/query_params.h"
#include "app/core/session/session_scope.h"

namespace nestara {

namespace pj = platform::json;
using platform::state::Ref;

// The key is copied into the coroutine, so the caller's may change while the request is under way.
QCoro::Task<std::vector<MarketItem>> ContentRepository::market(MarketKey key)
{
    QueryParams params;
    // A default key sets none of the three filters and stands for every city, category and mode.
    params.addIfPresent(QStringLiteral("city_id"), key.cityId)
        .addIfPresent(QStringLiteral("category"), key.category)
        .addIfPresent(QStringLiteral("mode"), key.mode);
    auto fetching = _client->fetch<std::vector<MarketItem>>(QStringLiteral("/market"), params.query(),
        [](const pj::Json &body) { return pj::listOf<MarketItem>(body, &MarketItem::fromJson); });
    co_return co_await std::move(fetching);
}

QCoro::Task<> ContentRepository::createMarketItem(MarketItemDraft item)
{
    auto posting = _client->post(QStringLiteral("/market"), item.toJson());
    co_await std::move(posting);
}

QCoro::Task<std::vector<OwnPost<MarketItem>>> ContentRepository::myListings()
{
    auto fetching = _client->fetch<std::vector<OwnPost<MarketItem>>>(QStringLiteral("/me/listings"), {},
        [](const pj::Json &body) {
            // OwnPost needs the parser of the item it wraps as a second argument, so this lambda
            // supplies it for each element.
            return pj::listOf<OwnPost<MarketItem>>(
                body, [](const pj::Json &json) { return OwnPost<MarketItem>::fromJson(json, &MarketItem::fromJson); });
        });
    co_return co_await std::move(fetching);
}

QCoro::Task<> ContentRepository::reportListing(std::int64_t id, ReportDraft report)
{
    // An id of 42 gives "/market/42/report".
    const QString path = QStringLiteral("/market/%1/report").arg(id);
    auto reporting = _client->post(path, report.toJson());
    co_await std::move(reporting);
}

QCoro::Task<> ContentRepository::removeListing(std::int64_t id)
{
    const QString path = QStringLiteral("/market/%1").arg(id);
    auto removing = _client->remove(path);
    co_await std::move(removing);
}

// The whole MarketKey is the family's key, so each combination of city, category and mode is a
// separate entry.
const platform::state::FutureProviderFamily<std::vector<MarketItem>, MarketKey> marketProvider{
    "market", [](Ref &ref, const MarketKey &key) -> QCoro::Task<std::vector<MarketItem>> {
        const auto repository = ref.watch(contentRepositoryProvider);
        co_return co_await repository->market(key);
    }};

// The request names no family, so its answer depends on who is signed in; hence the scope passed
// last.
const platform::state::FutureProvider<std::vector<OwnPost<MarketItem>>> myListingsProvider{
    "myListings", [](Ref &ref) -> QCoro::Task<std::vector<OwnPost<MarketItem>>> {
        const auto repository = ref.watch(contentRepositoryProvider);
        co_return co_await repository->myListings();
    },
    signedInScope};

} // namespace nestara
