#pragma once

#include "platform/json/strict_json.h"

namespace nestara {

// A reply the application keeps as it came: a JSON object (checked), read key by key by the
// screen that shows it. The user record, the calculation result, the journey, a journey stage and
// the club card are held this way.
using JsonMap = platform::json::Json;

inline JsonMap requireJsonMap(const platform::json::Json &reply) { return platform::json::requireObject(reply); }

} // namespace nestara
