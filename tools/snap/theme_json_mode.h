#pragma once

#include "tools/snap/snap_mode.h"

#include "app/core/theme/app_theme.h"

#include "platform/json/strict_json.h"

namespace nestara::snap {

// The built theme of a palette as one JSON object: id, brightness, the scheme roles and the
// AppStyle, colours as "#AARRGGBB".
platform::json::Json themeToJson(const AppTheme &theme);

// --theme-json ID: prints themeToJson of palette ID; fails for an id the catalogue lacks.
SnapMode themeJsonMode();

} // namespace nestara::snap
