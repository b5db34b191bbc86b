/*
 * Measures contrast from relative luminance and uses it to choose white or black text and to shift
 * colours until they can be read. The choosers and ensureContrast all rest on contrast(), so they
 * agree on what reads better.
 */
#include "app/core/theme/contrast.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace nestara {
namespace {

double linear(double channel)
{
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const Color &c) { return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b); }

double worstContrast(std::span<const Color> stops, const Color &text)
{
    // Starting at infinity lets the first stop set the minimum.
    double worst = std::numeric_limits<double>::infinity();
    for (const Color &stop : stops)
        worst = std::min(worst, contrast(text, stop));
    return worst;
}

} // namespace

double contrast(const Color &a, const Color &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A 0.5 grey has luminance 0.214: white gives 3.98 and black 5.28, so black is chosen.
Color onColor(const Color &c) { return contrast(kWhite, c) >= contrast(kBlack, c) ? kWhite : kBlack; }

Color onGradient(std::span<const Color> stops)
{
    assert(!stops.empty());
    return worstContrast(stops, kWhite) >= worstContrast(stops, kBlack) ? kWhite : kBlack;
}

Color ensureContrast(const Color &color, const Color &background, double ratio)
{
    if (contrast(color, background) >= ratio)
        return color;
    const Color target = onColor(background);
    // t is accumulated rather than computed as k * 0.05: the steps are 0.05 .. 0.95, nineteen of them.
    for (double t = 0.05; t < 1; t += 0.05) {
        // Contrast can fall before it rises, when `color` starts on the far side of the
        // background's luminance.
        const Color candidate = mix(color, target, t);
        if (contrast(candidate, background) >= ratio)
            return candidate;
    }
    return target;
}

} // namespace nestara
