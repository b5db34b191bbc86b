/*
 * Checks the words after "stories" in full, and only then opens the database to list the pending
 * stories or record one decision. parseCommand yields a ReviewCommand whose fields already agree,
 * so runStoryReview uses them without checking again. Listed text passes through the helpers that
 * shorten and clean it, while a decision goes to the store with its reason and the deciding
 * account.
 */
#include "server/story_review.h"

#include "server/command_line.h"

#include "server/options.h"
#include "server/storage/pg_db.h"

#include <pwd.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <optional>

namespace nestara::server {

const char *const kStoryReviewUsage =
    "usage: nestara-server stories pending [--db PATH]\n"
    "       nestara-server stories approve ID [--db PATH]\n"
    "       nestara-server stories reject ID [--reason TEXT] [--db PATH]\n"
    "  pending     list the stories waiting for review: id, topic, title and the story's first line\n"
    "  approve ID  publish the story: it is listed under its topic from now on\n"
    "  reject ID   never publish the story (also takes back an earlier approval); its author reads\n"
    "              the reason (--reason, by default that it does not follow the rules for stories)\n"
    "  --db PATH   the server's database (default as for the server)\n"
    "  Decisions go to the audit log of the review console, under this account's user name.\n";

namespace {

constexpr std::size_t kFirstLineCharacters = 60;
// Why a story was published or, without --reason, rejected: each decision in the log says why.
const char *const kApprovedReason = "با قواعد انتشار تجربه‌ها سازگار است.";
const char *const kDefaultRejection = "با قواعد انتشار تجربه‌ها سازگار نیست.";

// Once parseCommand returns it, action is pending, approve or reject, storyId is set exactly when
// the action is not pending, and reason can be set only for reject.
struct ReviewCommand {
    std::string action;
    std::optional<Id> storyId;
    std::string databasePath;
    std::optional<std::string> reason;
};

// Accepts only a positive whole number that fills the entire text: "12" gives 12, while "12x", "0"
// and a number too large for Id are refused. from_chars skips no spaces and takes no plus sign, so
// " 12" and "+12" fail too.
Id parseStoryId(const std::string &text)
{
    Id value = 0;
    const char *end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || ptr != end || value <= 0)
        throw UsageError("not a story id: " + text);
    return value;
}

ReviewCommand parseCommand(const std::vector<std::string> &arguments)
{
    ReviewCommand command;
    command.databasePath = defaultDatabasePath();
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--db" || arguments[i] == "--reason") {
            // The value is whatever comes next, even if it starts with "--". A repeated option
            // keeps its last value.
            if (i + 1 >= arguments.size())
                throw UsageError("missing value after " + arguments[i]);
            (arguments[i] == "--db" ? command.databasePath : command.reason.emplace()) = arguments[i + 1];
            ++i;
        } else if (arguments[i].starts_with("--")) {
            throw UsageError("unknown option " + arguments[i]);
        } else {
            positional.push_back(arguments[i]);
        }
    }
    if (positional.empty())
        throw UsageError("missing action: pending, approve or reject");
    command.action = positional[0];
    const bool takesId = command.action == "approve" || command.action == "reject";
    if (!takesId && command.action != "pending")
        throw UsageError("unknown action " + command.action);
    // positional still holds the action itself, so "approve 12" counts two and "pending" one. This
    // also guarantees that positional[1] exists below.
    if (positional.size() != (takesId ? 2U : 1U))
        throw UsageError(takesId ? command.action + " takes one story id" : "pending takes no id");
    if (takesId)
        command.storyId = parseStoryId(positional[1]);
    if (command.reason && command.action != "reject")
        throw UsageError("--reason goes with reject");
    // An empty --reason still sets the optional, so it is judged here and does not fall back to
    // the default text.
    if (command.reason && !isFitReason(*command.reason))
        throw UsageError("the reason must be one line of visible text, at most 300 characters");
    return command;
}

// The operator's account, as the audit log names who decided.
std::string terminalUser()
{
    // The effective user id is used, so under sudo this names the account switched to. The name is
    // copied into the result because a later getpwuid call can overwrite the record.
    if (const passwd *entry = ::getpwuid(::geteuid()); entry && entry->pw_name)
        return entry->pw_name;
    return "uid " + std::to_string(::geteuid());
}

// Stories are written by families: control characters (terminal escapes, line breaks) must not
// reach the moderator's terminal, so each becomes a space.
std::string printable(const std::string &text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // In UTF-8, U+0080 to U+009F are the byte C2 followed by 80 to 9F. C2 9B becomes one space
        // for both bytes, while C2 A0 is outside the range and is copied unchanged.
        const bool c1Control = byte == 0xC2 && i + 1 < text.size() &&
                               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                               static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (c1Control) {
            result += ' ';
            ++i;
        } else {
            // Tab is below 0x20 as well, so a title cannot add a column to printPending's
            // tab-separated rows.
            result += byte < 0x20 || byte == 0x7F ? ' ' : text[i];
        }
    }
    return result;
}

// The body up to its first line break, cut to a length that fits a terminal row (counted in
// characters, never splitting one).
std::string firstLine(const std::string &body)
{
    const std::string line = body.substr(0, body.find('\n'));
    std::size_t characters = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // UTF-8 continuation bytes have the form 10xxxxxx, so other bytes count as the start of a
        // character. With 61 two-byte Persian letters, the 61st starts at byte 120 and the line is
        // cut there; exactly 60 come back whole.
        const bool startsCharacter = (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
        if (startsCharacter && ++characters > kFirstLineCharacters)
            return line.substr(0, i) + "…";
    }
    return line;
}

void printPending(Store &store, std::ostream &out)
{
    const std::vector<Story> stories = store.pendingStories();
    if (stories.empty()) {
        out << "No stories are waiting for review.\n";
        return;
    }
    out << "id\ttopic\ttitle\tfirst line\n";
    // firstLine has to run before printable, which would turn the line break it looks for into a
    // space.
    for (const Story &story : stories)
        out << story.id << '\t' << printable(story.topic) << '\t' << printable(story.title) << '\t'
            << printable(firstLine(story.body)) << '\n';
}

} // namespace

bool isStoryReviewCommand(std::string_view firstArgument)
{
    return firstArgument == "stories";
}

int runStoryReview(const std::vector<std::string> &arguments, std::ostream &out, std::ostream &err)
{
    ReviewCommand command;
    try {
        command = parseCommand(arguments);
    } catch (const UsageError &error) {
        err << "nestara-server stories: " << error.what() << '\n' << kStoryReviewUsage;
        return 2;
    }
    if (refuseMissingDatabase("stories", command.databasePath, err))
        return 1;
    try {
        std::unique_ptr<Store> store;
        try {
            store = openCommandStore(command.databasePath);
        } catch (const StoreUnavailable &error) {
            // PostgreSQL names what it could not reach; a password never reaches the message.
            err << "nestara-server stories: no database at " << redactedUrl(command.databasePath) << ": "
                << error.what() << '\n';
            return 1;
        }
        if (command.action == "pending") {
            printPending(*store, out);
            return 0;
        }
        const bool approve = command.action == "approve";
        // storyId can be dereferenced because parseCommand sets it for both actions that get this
        // far. An approval carries the fixed reason, as --reason is refused with approve.
        Decision decision{ItemKind::Story, *command.storyId, approve ? DecisionAction::Approve : DecisionAction::Reject,
                          approve ? kApprovedReason : command.reason.value_or(kDefaultRejection),
                          Actor{Actor::Kind::Terminal, terminalUser()}};
        switch (store->decide(decision)) {
        case DecisionOutcome::Done:
            out << "Story " << *command.storyId
                << (approve ? " approved: it is listed under its topic.\n" : " rejected: it will not be listed.\n");
            return 0;
        case DecisionOutcome::NoSuchItem:
            err << "nestara-server stories: no story has the id " << *command.storyId << '\n';
            return 1;
        // Both outcomes leave the switch for the shared message below and end with status 1, as an
        // unknown id does.
        case DecisionOutcome::AlreadyDecided:
        case DecisionOutcome::NotAllowed:
            break;
        }
        err << "nestara-server stories: story " << *command.storyId << " cannot be " << (approve ? "approved" : "rejected")
            << " in its present state (see the review console)\n";
        return 1;
    } catch (const std::exception &error) {
        err << "nestara-server stories: " << error.what() << '\n';
        return 1;
    }
}

} // namespace nestara::server
