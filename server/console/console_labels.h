#pragma once

// The review console's Persian words for the service's keys, and the reasons a reviewer picks from.

#include "server/domain/moderation.h"

#include <string>
#include <string_view>
#include <vector>

namespace nestara::server::console {

// A key without a label is shown as itself.
std::string stateLabel(std::string_view state);
std::string categoryLabel(std::string_view category);
std::string topicLabel(std::string_view topic);
std::string actionLabel(DecisionAction action);
std::string kindLabel(ItemKind kind);
std::string actorLabel(const Actor &actor);

// Reasons for rejecting or hiding, in the order the console offers them.
const std::vector<std::string> &standardReasons();
// Why a decision that needs no explanation was taken, for the audit log.
std::string standardReasonFor(DecisionAction action);

// A time as UTC in Persian digits, YYYY-MM-DD HH:MM.
std::string timeLabel(std::int64_t unixSeconds);

} // namespace nestara::server::console
