#pragma once

// How much one family may add to what every family shares, counted in the database so that every
// instance on it counts the same actions.

#include <chrono>
#include <cstdint>
#include <stdexcept>

namespace nestara::server {

enum class Quota { ActiveListings, ListingsPerDay, PendingStories, StoriesPerDay, PlansPerHour, LikesPerMinute, FeedbackPerPlan };

struct FamilyQuotas {
    // Listings of the last `listingLifetime` count as active.
    std::int64_t activeListings = 20;
    std::chrono::seconds listingLifetime = std::chrono::hours(24 * 30);
    std::int64_t listingsPerDay = 10;
    std::int64_t pendingStories = 5;
    std::int64_t storiesPerDay = 5;
    std::int64_t plansPerHour = 30;
    std::int64_t likesPerMinute = 30;
    // Feedback requests on one plan in a day.
    std::int64_t feedbackPerPlan = 10;
};

// What a family whose stories all wait for review is told to wait: a moderator frees a place.
inline constexpr std::chrono::seconds kRetryAfterReview = std::chrono::hours(1);

// One more action would pass a quota; nothing of it was stored.
class QuotaExceeded : public std::runtime_error {
public:
    QuotaExceeded(Quota quota, std::chrono::seconds retryAfter)
        : std::runtime_error("family quota reached"), _quota(quota), _retryAfter(retryAfter)
    {
    }

    Quota quota() const { return _quota; }
    std::chrono::seconds retryAfter() const { return _retryAfter; }

private:
    Quota _quota;
    std::chrono::seconds _retryAfter;
};

} // namespace nestara::server
