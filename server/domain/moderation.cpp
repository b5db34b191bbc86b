/*
 * Decides which moderation moves are legal and turns the enums into names and back. nextState
 * looks a move up in one constant table, so a new move is a new row rather than new code.
 * isFitReason combines the text checks with a length limit. Nothing here keeps state: the results
 * depend on the arguments and the constant tables alone.
 */
#include "server/domain/moderation.h"

#include "server/domain/persian_text.h"
#include "server/domain/text_checks.h"

#include <array>

namespace nestara::server {

namespace {

struct Transition {
    ItemKind kind;
    std::string_view from;
    DecisionAction action;
    std::string_view to;
    // False means the move applies with or without open reports, not that there must be none.
    bool needsOpenReports;
};

using namespace states;
using Action = DecisionAction;

// Every move an item can make. A rejection also takes back an approval (the terminal's `reject`
// always could); hiding and showing again apply to what is public or was.
constexpr std::array kTransitions{
    Transition{ItemKind::Story, kPending, Action::Approve, kApproved, false},
    Transition{ItemKind::Story, kPending, Action::Reject, kRejected, false},
    Transition{ItemKind::Story, kApproved, Action::Reject, kRejected, false},
    Transition{ItemKind::Story, kApproved, Action::Hide, kHidden, false},
    Transition{ItemKind::Story, kHidden, Action::Show, kApproved, false},
    Transition{ItemKind::Story, kApproved, Action::Dismiss, kApproved, true},
    Transition{ItemKind::Listing, kPublished, Action::Hide, kHidden, false},
    // A listing its reports hid is hidden for good by a reviewer, with the reviewer's reason.
    Transition{ItemKind::Listing, kHidden, Action::Hide, kHidden, true},
    Transition{ItemKind::Listing, kHidden, Action::Show, kPublished, false},
    Transition{ItemKind::Listing, kPublished, Action::Dismiss, kPublished, true},
    Transition{ItemKind::Listing, kHidden, Action::Dismiss, kPublished, true},
};

// Serves both directions, so each name must stay unique. The size is written out: raising it
// without adding a row would leave a zeroed entry, and an empty name would then read as Approve.
constexpr std::array<std::pair<DecisionAction, std::string_view>, 5> kActionNames{{
    {Action::Approve, "approve"},
    {Action::Reject, "reject"},
    {Action::Hide, "hide"},
    {Action::Show, "show"},
    {Action::Dismiss, "dismiss"},
}};

} // namespace

std::optional<std::string_view> nextState(ItemKind kind, std::string_view from, DecisionAction action,
                                          bool openReports)
{
    // A listing in "hidden" with Dismiss gives "published" while reports are open, and no state
    // once none is. Rejected and removed items match no row, so nothing moves them.
    for (const Transition &t : kTransitions) {
        if (t.kind == kind && t.from == from && t.action == action && (!t.needsOpenReports || openReports))
            return t.to;
    }
    return std::nullopt;
}

bool reasonShownToAuthor(DecisionAction action)
{
    return action == Action::Reject || action == Action::Hide;
}

bool isFitReason(std::string_view reason)
{
    // Validity comes first because later checks expect well-formed UTF-8. hasControlCharacter lets
    // line feeds through, hence the separate hasLineBreak. The limit counts code points, so 300
    // two-byte Persian letters (600 bytes) still fit.
    return isValidUtf8(reason) && !hasControlCharacter(reason) && !hasBidiControl(reason) && !hasLineBreak(reason) &&
           !hasNoncharacter(reason) && hasVisibleCharacter(reason) && utf8Length(reason) <= kMaxReasonCharacters;
}

std::string_view kindName(ItemKind kind)
{
    return kind == ItemKind::Story ? "story" : "listing";
}

std::optional<ItemKind> kindFrom(std::string_view name)
{
    if (name == "story")
        return ItemKind::Story;
    if (name == "listing")
        return ItemKind::Listing;
    return std::nullopt;
}

std::string_view actionName(DecisionAction action)
{
    for (const auto &[value, name] : kActionNames) {
        if (value == action)
            return name;
    }
    return {};
}

std::optional<DecisionAction> actionFrom(std::string_view name)
{
    for (const auto &[value, known] : kActionNames) {
        if (known == name)
            return value;
    }
    return std::nullopt;
}

std::string_view actorKindName(Actor::Kind kind)
{
    switch (kind) {
    case Actor::Kind::Reviewer: return "reviewer";
    case Actor::Kind::Terminal: return "terminal";
    case Actor::Kind::Reports: return "reports";
    }
    return {};
}

// Has no failure result: a name other than the two tested here, even an empty one, reads as
// Reviewer.
Actor::Kind actorKindFrom(std::string_view name)
{
    if (name == "terminal")
        return Actor::Kind::Terminal;
    return name == "reports" ? Actor::Kind::Reports : Actor::Kind::Reviewer;
}

} // namespace nestara::server
