#pragma once

#include "app/core/theme/app_theme.h"

#include "platform/widgets/theme_data.h"

#include <memory>

namespace nestara {

// The colour cards cast: the primary for glowing palettes, else black on dark and the text
// colour on light ones.
Color shadowColor(const AppPalette &palette, const AppColorScheme &scheme);

// What the widget kit paints with: scheme roles, shapes and component colours derived from the
// built scheme, with `style` as the one extension.
std::shared_ptr<const platform::widgets::ThemeData> makeThemeData(const AppPalette &palette,
                                                                  const AppColorScheme &scheme,
                                                                  const AppStyle &style);

} // namespace nestara
