/*
 * Inverts the light-theme setting into a dark flag, passing a missing value through.
 */
#include "host/rules/dark_mode.h"

namespace nestara::host {

std::optional<bool> darkTitleBarFor(std::optional<std::uint32_t> appsUseLightTheme)
{
    if (!appsUseLightTheme)
        return std::nullopt;
    return *appsUseLightTheme == 0;
}

} // namespace nestara::host
