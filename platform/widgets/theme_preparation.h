#pragma once

#include "platform/widgets/theme_data.h"

#include <cstddef>

namespace platform::widgets {

// What the first paint under a theme costs beyond later ones: loading its fonts, rasterising
// their glyphs and blurring its card shadows. Done ahead for a theme the window may switch to,
// the switch itself costs what a switch back does.
void prepareTheme(const ThemeData &theme, qreal devicePixelRatio);

// The same preparation in parts of a few milliseconds each (a font each, then the shadows), for
// idle moments that must not delay a frame: part 0 to themePreparationParts() - 1.
std::size_t themePreparationParts();
void prepareThemePart(const ThemeData &theme, std::size_t part, qreal devicePixelRatio);

} // namespace platform::widgets
