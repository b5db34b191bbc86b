#pragma once

#include "app/core/theme/color.h"

#include <span>

namespace nestara {

// The WCAG 2.0 contrast ratio, from 1 (equal luminance) to 21 (white on black). Alpha is ignored.
double contrast(const Color &a, const Color &b);

// White or black, whichever reads better on `c`; a tie gives white.
Color onColor(const Color &c);

// White or black for text over a gradient: the one whose worst contrast over the stops is higher;
// a tie gives white. `stops` must not be empty.
Color onGradient(std::span<const Color> stops);

// `color` itself when it reaches `ratio` against `background`; otherwise the first 5 % step from
// `color` towards onColor(background) that does, or that target itself when none does.
Color ensureContrast(const Color &color, const Color &background, double ratio);

} // namespace nestara
