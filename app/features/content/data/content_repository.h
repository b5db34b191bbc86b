#pragma once

#include "app/core/network/api_client.h"
#include "app/shared/models/article.h"
#include "app/shared/models/club_offer.h"
#include "app/shared/models/club_card.h"
#include "app/shared/models/journey.h"
#include "app/shared/models/market_item.h"
#include "app/shared/models/post_review.h"
#include "app/shared/models/story.h"

#include "platform/state/container.h"

#include <qcoro/qcorotask.h>

#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace nestara {

// One filter combination of the market; equal keys share one cached list.
struct MarketKey {
    std::optional<QString> category;
    std::optional<std::int64_t> cityId;
    std::optional<QString> mode;

    std::weak_ordering operator<=>(const MarketKey &) const = default;
    bool operator==(const MarketKey &) const = default;
};

// The community content: journey, articles, stories, market and club. Each screen's folder
// defines its part of the requests and the providers that cache them.
class ContentRepository {
public:
    explicit ContentRepository(std::shared_ptr<ApiClient> client) : _client(std::move(client)) {}

    // GET /market?[city_id=..][&category=..][&mode=..]
    QCoro::Task<std::vector<MarketItem>> market(MarketKey key);
    // POST /market; completes when the service accepts the listing.
    QCoro::Task<> createMarketItem(MarketItemDraft item);
    // GET /me/listings: the family's own listings with their review, newest first.
    QCoro::Task<std::vector<OwnPost<MarketItem>>> myListings();
    // POST /market/<id>/report
    QCoro::Task<> reportListing(std::int64_t id, ReportDraft report);
    // DELETE /market/<id>: the family's own listing.
    QCoro::Task<> removeListing(std::int64_t id);
    // GET /stories[?topic=..]
    QCoro::Task<std::vector<Story>> stories(std::optional<QString> topic);
    // POST /stories/<id>/like, no body.
    QCoro::Task<> likeStory(std::int64_t id);
    // POST /stories; completes when the service accepts the story.
    QCoro::Task<> submitStory(StoryDraft story);
    // GET /me/stories: the family's own stories with their review, newest first.
    QCoro::Task<std::vector<OwnPost<Story>>> myStories();
    // POST /stories/<id>/report
    QCoro::Task<> reportStory(std::int64_t id, ReportDraft report);
    // GET /club/offers[?city_id=..]
    QCoro::Task<std::vector<ClubOffer>> clubOffers(std::optional<std::int64_t> cityId);
    // GET /club/card
    QCoro::Task<ClubCard> clubCard();
    // GET /journey
    QCoro::Task<Journey> journey();
    // GET /journey/<key>
    QCoro::Task<JourneyStage> journeyStage(QString key);
    // GET /articles?section=..
    QCoro::Task<std::vector<Article>> articles(QString section);

private:
    std::shared_ptr<ApiClient> _client;
};

extern const platform::state::Provider<std::shared_ptr<ContentRepository>> contentRepositoryProvider;

} // namespace nestara
