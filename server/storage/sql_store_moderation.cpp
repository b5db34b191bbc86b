// The store's part in looking after what families post: states, reports, decisions and their
// audit log, reviewers and their sessions.

#include "server/domain/list_bounds.h"
#include "server/storage/moderation_rows.h"
#include "server/storage/sql_results.h"
#include "server/storage/sql_store.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace nestara::server {

namespace {

using namespace rows;

// How many reports the console reads at most to group them by item.
constexpr std::int64_t kOpenReportsRead = 2000;

// The key both instances lock while they decide on, or report, one item.
std::string itemLockKey(std::string_view kind, Id itemId)
{
    // The kind is part of the key because stories and listings may share id numbers: kind "story"
    // with id 7 gives "moderation story 7", which does not block a listing 7. reportItem() and
    // decide() must build the key the same way, or they would no longer exclude each other.
    return "moderation " + std::string(kind) + " " + std::to_string(itemId);
}

// Writes on the caller's connection, so inside an open transaction the log entry and the change it
// describes are committed together.
void logDecision(const SqlConnection &db, std::int64_t now, const Actor &actor, std::string_view kind, Id itemId,
                 DecisionAction action, const std::string &reason)
{
    db.execute(kInsertLogEntry, now, actorKindName(actor.kind), actor.name, kind, itemId, actionName(action), reason);
}

// A LIKE pattern that finds `text` anywhere, its own wildcards taken literally.
std::string containsPattern(const std::string &text)
{
    // For example, "50%_a" becomes "%50\%\_a%": the outer percent signs match anything around the
    // text, the inner wildcards stand for themselves. The statement using the pattern must treat
    // the backslash as its escape character.
    std::string pattern = "%";
    for (const char c : text) {
        // The backslash is escaped too, or one typed by the user would change the meaning of the
        // character after it.
        if (c == '%' || c == '_' || c == '\\')
            pattern += '\\';
        pattern += c;
    }
    return pattern + "%";
}

ListingRecord readListingRecord(const SqlRow &row)
{
    // The column positions are fixed here, so the select list of kFindListings has to change
    // together with them.
    return ListingRecord{readMarketItem(row), row.text(9), row.optionalText(10)};
}

// A reviewer's use of a session is written at most this often.
std::int64_t reviewerTouchInterval(std::chrono::seconds idle)
{
    // The general session interval applies up to a cap of 60 seconds: an interval of 300 becomes
    // 60, one of 20 stays 20.
    return std::min<std::int64_t>(sessionTouchInterval(idle), 60);
}

} // namespace

// Returns false when there is no visible item with this id. A report that adds no row still
// returns true, so the caller cannot tell it from a new one.
bool SqlStore::reportItem(ItemKind kind, Id itemId, Id userId, const ReportDraft &draft)
{
    // Read once, so a report and the hiding it triggers carry the same time.
    const std::int64_t now = _settings.clock();
    const std::string_view kindText = kindName(kind);
    return writing([&](const SqlConnection &db) {
        SqlTransaction transaction(db, _dialect->beginWriting());
        // The third report of one listing is counted once, whichever instance takes it.
        _dialect->lockUntilCommit(db, itemLockKey(kindText, itemId));
        // Besides proving that the item is visible, this fetches the wording that is stored with
        // the report, so the report keeps what stood there when it was made.
        const auto text = db.query(kind == ItemKind::Story ? kVisibleStoryText : kVisibleListingText, itemId).first();
        if (!text)
            return false;
        // Zero inserted rows means the number of reports has not grown, so the hiding step below
        // is skipped.
        const bool isNew = db.execute(kInsertReport, kindText, itemId, userId, draft.category, draft.comment,
                                      text->text(0), text->text(1), now) > 0;
        // Counted after the insert, so this report is included: with a threshold of 3, two earlier
        // open reports and this one reach it. Stories are not hidden by their number of reports.
        if (isNew && kind == ItemKind::Listing &&
            db.query(kOpenReportCount, kindText, itemId).first()->integer(0) >= kReportsThatHideAListing) {
            // The expected current state goes along with the new one, as in decide(), so the move
            // is tied to a listing that is still published.
            db.execute(kMoveListing, states::kHidden, kHiddenUntilReviewed, itemId, states::kPublished);
            logDecision(db, now, Actor{Actor::Kind::Reports, {}}, kindText, itemId, DecisionAction::Hide,
                        kHiddenUntilReviewed);
        }
        transaction.commit();
        return true;
    });
}

std::vector<OwnStory> SqlStore::ownStories(Id userId)
{
    return reading([&](const SqlConnection &db) {
        // The author's extra columns, state and note, are read at positions 7 and 8 next to those
        // readStory() takes; the query's column order must match.
        return db.query(kOwnStories, userId, static_cast<std::int64_t>(bounds::kStories))
            .collect([](const SqlRow &row) { return OwnStory{readStory(row), row.text(7), row.optionalText(8)}; });
    });
}

std::vector<OwnListing> SqlStore::ownListings(Id userId)
{
    return reading([&](const SqlConnection &db) {
        return db.query(kOwnListings, userId, static_cast<std::int64_t>(bounds::kMarketItems))
            .collect(readOwnListing<SqlRow>);
    });
}

bool SqlStore::removeListing(Id listingId, Id userId)
{
    // Listing and user go into one statement, so no separate ownership check is needed; false
    // means that no row changed. The item lock is not taken here, which is one reason why decide()
    // makes its move conditional on the state it read.
    return writing([&](const SqlConnection &db) { return db.execute(kRemoveListing, listingId, userId) > 0; });
}

// Checks run from the cheapest to the most specific: a reason, the item's existence, what the
// reviewer saw, open reports, and then whether the action is allowed. Each refusal returns before
// anything is written.
DecisionOutcome SqlStore::decide(const Decision &decision)
{
    // Thrown before a connection is leased or a lock taken.
    if (decision.reason.empty())
        throw std::invalid_argument("every decision needs a reason");
    const std::int64_t now = _settings.clock();
    const bool isStory = decision.kind == ItemKind::Story;
    const std::string_view kind = kindName(decision.kind);
    return writing([&](const SqlConnection &db) {
        SqlTransaction transaction(db, _dialect->beginWriting());
        // Two reviewers deciding on one item take turns, on any instance; the second finds it decided.
        _dialect->lockUntilCommit(db, itemLockKey(kind, decision.itemId));
        const auto current = firstOf(db.query(isStory ? kStoryState : kListingState, decision.itemId),
                                     [](const SqlRow &row) { return row.text(0); });
        if (!current)
            return DecisionOutcome::NoSuchItem;
        // If the reviewer's page showed "published" and the item is now "hidden", the decision
        // rests on an outdated view. Without a seenState this check is skipped.
        if (decision.seenState && *decision.seenState != *current)
            return DecisionOutcome::AlreadyDecided;
        // Read under the item lock, which reportItem() also takes, so a new report cannot slip in
        // between this count and the commit.
        const bool openReports = db.query(kOpenReportCount, kind, decision.itemId).first()->integer(0) > 0;
        // Dismissing reports may leave the item's state as it was, so the seenState check alone
        // would not notice that another reviewer had already dealt with them.
        if (decision.onReports && !openReports)
            return DecisionOutcome::AlreadyDecided;
        // No value means that the action is not possible from the current state, with or without
        // open reports as the case may be.
        const auto next = nextState(decision.kind, *current, decision.action, openReports);
        if (!next)
            return DecisionOutcome::NotAllowed;
        // The item itself gets the reason only for actions whose reason the author may see,
        // otherwise null. The log entry below keeps the full reason in both cases.
        const std::optional<std::string> reason =
            reasonShownToAuthor(decision.action) ? std::optional(decision.reason) : std::nullopt;
        // Conditional on the state read above: a change in between is another's decision.
        if (db.execute(isStory ? kMoveStory : kMoveListing, *next, reason, decision.itemId, *current) == 0)
            return DecisionOutcome::AlreadyDecided;
        // A decision that takes the item out of view, or dismisses its reports, closes them.
        if (decision.action == DecisionAction::Dismiss)
            db.execute(kResolveReports, "dismissed", kind, decision.itemId);
        else if (*next == states::kHidden || *next == states::kRejected)
            db.execute(kResolveReports, "hidden", kind, decision.itemId);
        // Reached only after the move changed a row, so a decision that lost out to another leaves
        // no log entry.
        logDecision(db, now, decision.actor, kind, decision.itemId, decision.action, decision.reason);
        transaction.commit();
        return DecisionOutcome::Done;
    });
}

std::vector<Story> SqlStore::storiesInState(std::string_view state)
{
    return reading([&](const SqlConnection &db) {
        return db.query(kStoriesInState, state, static_cast<std::int64_t>(bounds::kStories)).collect(readStory<SqlRow>);
    });
}

std::vector<ReportedItem> SqlStore::reportedItems()
{
    // The rows are fetched whole and the lease has ended before the grouping starts, so the
    // connection is not held during it.
    const SqlResult result =
        reading([](const SqlConnection &db) { return db.query(kOpenReports, kOpenReportsRead); });
    std::vector<ReportedItem> items;
    // Holds indexes into `items`, not pointers, because push_back may move the elements. Items
    // keep the order in which their first report appears in the result.
    std::map<std::pair<std::string, Id>, std::size_t> positions;
    for (const SqlRow &row : result.rows()) {
        const auto state = row.optionalText(7);
        const auto kind = kindFrom(row.text(0));
        if (!state || *state == states::kRemoved || !kind)
            continue; // the author removed it: nothing is left to decide
        const auto key = std::make_pair(row.text(0), row.integer(1));
        auto position = positions.find(key);
        if (position == positions.end()) {
            // Once the list is full, new items are skipped, but the loop goes on so that items
            // already listed still collect their remaining reports.
            if (items.size() == bounds::kStories)
                continue;
            // The index is taken before the push_back: with two items present it stores 2, which
            // is where the third one lands. In the other order it would point one past the new
            // item.
            position = positions.emplace(key, items.size()).first;
            items.push_back(ReportedItem{*kind, key.second, *state, {}});
        }
        items[position->second].reports.push_back(
            ItemReport{row.text(2), row.text(3), row.text(4), row.text(5), row.integer(6)});
    }
    return items;
}

std::vector<ListingRecord> SqlStore::findListings(const ListingSearch &search)
{
    // An empty search is passed as null instead of the pattern "%%", so the statement can tell
    // that no text filter was given.
    const std::optional<std::string> pattern =
        search.text.empty() ? std::nullopt : std::optional(containsPattern(search.text));
    return reading([&](const SqlConnection &db) {
        return db.query(kFindListings, search.cityId, pattern, static_cast<std::int64_t>(bounds::kMarketItems))
            .collect(readListingRecord);
    });
}

std::vector<LogEntry> SqlStore::moderationLog(std::size_t limit)
{
    return reading([&](const SqlConnection &db) {
        return db.query(kModerationLog, static_cast<std::int64_t>(limit)).collect([](const SqlRow &row) {
            // A kind or action text that does not parse keeps its row and reads as Story or
            // Approve, so a newly added name must also be known to kindFrom() and actionFrom().
            return LogEntry{row.integer(0),
                            Actor{actorKindFrom(row.text(1)), row.text(2)},
                            kindFrom(row.text(3)).value_or(ItemKind::Story),
                            row.integer(4),
                            row.text(5),
                            actionFrom(row.text(6)).value_or(DecisionAction::Approve),
                            row.text(7)};
        });
    });
}

bool SqlStore::addReviewer(const std::string &name, const std::string &passwordHash)
{
    const std::int64_t now = _settings.clock();
    // The hash is stored as it comes; hashing the password is the caller's part. False means that
    // no row was inserted.
    return writing([&](const SqlConnection &db) { return db.execute(kInsertReviewer, name, passwordHash, now) > 0; });
}

bool SqlStore::removeReviewer(const std::string &name)
{
    // The reviewer's sessions go with it (the key's cascade).
    return writing([&](const SqlConnection &db) { return db.execute(kDeleteReviewer, name) > 0; });
}

std::optional<std::string> SqlStore::reviewerPasswordHash(const std::string &name)
{
    return reading([&](const SqlConnection &db) {
        return firstOf(db.query(kReviewerHash, name), [](const SqlRow &row) { return row.text(0); });
    });
}

void SqlStore::startReviewerSession(const std::string &tokenHash, const std::string &name, std::int64_t now,
                                    const ReviewerSessionLimits &limits)
{
    writing([&](const SqlConnection &db) {
        SqlTransaction transaction(db, _dialect->beginWriting());
        // Clears out expired sessions at each sign-in, in the same transaction as the new one.
        // With now 10000 and an idle limit of 600 the idle cutoff is 9400. `now` must use the same
        // unit as the limits.
        db.execute(kForgetReviewerSessions, now - limits.idle.count(), now - limits.lifetime.count());
        db.execute(kInsertReviewerSession, tokenHash, name, now);
        transaction.commit();
    });
}

std::optional<std::string> SqlStore::reviewerOfSession(const std::string &tokenHash, std::int64_t now,
                                                       const ReviewerSessionLimits &limits)
{
    // Filled in by the row callback; it stays 0 without a session, but then `reviewer` is empty
    // and it is not read.
    std::int64_t lastUsed = 0;
    const auto reviewer = reading([&](const SqlConnection &db) {
        // The cutoffs are applied in the lookup too, since expired rows stay in the table until
        // someone signs in.
        return firstOf(db.query(kReviewerSession, tokenHash, now - limits.idle.count(), now - limits.lifetime.count()),
                       [&](const SqlRow &row) {
                           lastUsed = row.integer(1);
                           return row.text(0);
                       });
    });
    // With an interval of 60 and a stored use at 1000, a request at 1059 writes nothing and one at
    // 1060 does. The stored time can therefore lag, and a session may idle out up to an interval
    // early. The write follows the finished read, so one call does not hold two connections.
    if (reviewer && now - lastUsed >= reviewerTouchInterval(limits.idle))
        writing([&](const SqlConnection &db) { db.execute(kTouchReviewerSession, now, tokenHash); });
    return reviewer;
}

void SqlStore::endReviewerSession(const std::string &tokenHash)
{
    // The row count is ignored, so ending an unknown or already ended session is not an error.
    writing([&](const SqlConnection &db) { db.execute(kDeleteReviewerSession, tokenHash); });
}

} // namespace nestara::server
