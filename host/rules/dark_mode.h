#pragma once

#include <cstdint>
#include <optional>

namespace nestara::host {

// Where Windows keeps the user's app colour mode.
inline constexpr char16_t kPersonalizeKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
inline constexpr char16_t kAppsUseLightThemeValue[] = u"AppsUseLightTheme";

// The title bar's dark attribute for a value of "AppsUseLightTheme" read as a 32-bit number:
// 0 asks for dark, anything else for light; no readable value leaves the title bar as it is.
std::optional<bool> darkTitleBarFor(std::optional<std::uint32_t> appsUseLightTheme);

} // namespace nestara::host
