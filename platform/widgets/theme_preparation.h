#pragma once

#include "platform/widgets/theme_data.h"

namespace platform::widgets {

// What the first paint under a theme costs beyond later ones: loading its fonts, rasterising
// their glyphs and blurring its card shadows. Done ahead for a theme the window may switch to,
// the switch itself costs what a switch back does.
void prepareTheme(const ThemeData &theme, qreal devicePixelRatio);

} // namespace platform::widgets
