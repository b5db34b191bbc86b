#pragma once

// What families post is looked after: the states of stories and listings, the decisions that move
// them, reports and the audit log. Pure rules here; the store applies them.

#include "server/domain/models.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nestara::server {

enum class ItemKind { Story, Listing };

// Stories: pending, approved, rejected, hidden. Listings: published, hidden, and removed by their
// author (gone from every list, never shown again).
namespace states {
inline constexpr std::string_view kPending = "pending";
inline constexpr std::string_view kApproved = "approved";
inline constexpr std::string_view kRejected = "rejected";
inline constexpr std::string_view kHidden = "hidden";
inline constexpr std::string_view kPublished = "published";
inline constexpr std::string_view kRemoved = "removed";
} // namespace states

enum class DecisionAction { Approve, Reject, Hide, Show, Dismiss };

// The state an item moves to when `action` is taken in state `from`; none when the action does not
// apply there. `openReports` tells whether the item has reports no one has decided on: only then
// can they be dismissed, and a dismissal shows again a listing that its reports had hidden.
std::optional<std::string_view> nextState(ItemKind kind, std::string_view from, DecisionAction action,
                                          bool openReports);

// Whether a decision's reason stays on the item for its author to read (a rejection, a hiding).
bool reasonShownToAuthor(DecisionAction action);

// A reason is read by the item's author: one line of visible text, at most kMaxReasonCharacters.
inline constexpr std::size_t kMaxReasonCharacters = 300;
bool isFitReason(std::string_view reason);

std::string_view kindName(ItemKind kind);          // "story", "listing"
std::optional<ItemKind> kindFrom(std::string_view name);
std::string_view actionName(DecisionAction action); // "approve", "reject", "hide", "show", "dismiss"
std::optional<DecisionAction> actionFrom(std::string_view name);

// Report categories, as sent by the application.
inline constexpr std::string_view kReportCategories[] = {"spam", "scam", "offensive", "private_information", "other"};
// A listing reported by this many families is hidden until a reviewer decides.
inline constexpr std::int64_t kReportsThatHideAListing = 3;
// What the author of a listing hidden by its reports reads.
inline constexpr const char *kHiddenUntilReviewed = "این آگهی تا بررسی گزارش‌ها پنهان است.";

// Who took a decision: a reviewer of the console, an operator at the terminal, or the families'
// reports themselves (a listing hidden by the threshold).
struct Actor {
    enum class Kind { Reviewer, Terminal, Reports };
    Kind kind = Kind::Reviewer;
    std::string name;
};
std::string_view actorKindName(Actor::Kind kind);
Actor::Kind actorKindFrom(std::string_view name);

struct Decision {
    ItemKind kind = ItemKind::Story;
    Id itemId = 0;
    DecisionAction action = DecisionAction::Approve;
    std::string reason; // never empty: every decision says why
    Actor actor;
    // The state the reviewer saw: the decision is refused as already taken when it changed since.
    std::optional<std::string> seenState;
    // Taken on the item's reports: refused as already taken when none is open any more.
    bool onReports = false;
};

enum class DecisionOutcome { Done, AlreadyDecided, NotAllowed, NoSuchItem };

struct ReportDraft {
    std::string category;
    std::string comment;
};

// The family's own posts, with the state and the reason it may read.
struct OwnStory {
    Story story;
    std::string state;
    std::optional<std::string> reason;
};
struct OwnListing {
    MarketItem item;
    std::string state;
    std::optional<std::string> reason;
};

// One family's report on an item, with the item's text as it was then.
struct ItemReport {
    std::string category;
    std::string comment;
    std::string keptTitle;
    std::string keptText;
    std::int64_t at = 0;
};

// An item with open reports, for the console.
struct ReportedItem {
    ItemKind kind = ItemKind::Story;
    Id id = 0;
    std::string state;
    std::vector<ItemReport> reports; // oldest first
};

// A listing as the console finds it.
struct ListingRecord {
    MarketItem item;
    std::string state;
    std::optional<std::string> reason;
};

struct ListingSearch {
    std::optional<Id> cityId;
    std::string text; // in the title or description; empty: any
};

// A reviewer's session ends after this long without use, and this long after its sign-in.
struct ReviewerSessionLimits {
    std::chrono::seconds idle = std::chrono::minutes(30);
    std::chrono::seconds lifetime = std::chrono::hours(12);
};

struct LogEntry {
    std::int64_t at = 0;
    Actor actor;
    ItemKind kind = ItemKind::Story;
    Id itemId = 0;
    std::string itemTitle;
    DecisionAction action = DecisionAction::Approve;
    std::string reason;
};

} // namespace nestara::server
