/*
 * Does the colour arithmetic on fractional channels and rounds to bytes only when a colour is
 * packed or printed.
 */
#include "app/core/theme/color.h"

#include <algorithm>
#include <cmath>

namespace nestara {
namespace {

double mixChannel(double from, double to, double t) { return std::clamp(from + (to - from) * t, 0.0, 1.0); }

// 0.5 becomes 127.5 and rounds up to 128; the clamp keeps a channel from spilling into its
// neighbour when packed.
std::uint32_t toByte(double channel) { return std::uint32_t(std::lround(std::clamp(channel, 0.0, 1.0) * 255.0)); }

} // namespace

std::uint32_t Color::toArgb32() const
{
    return toByte(a) << 24 | toByte(r) << 16 | toByte(g) << 8 | toByte(b);
}

QString Color::toHexArgb() const
{
    // Padding to eight digits keeps a zero alpha visible: kTransparent gives "#00000000".
    return QStringLiteral("#%1").arg(toArgb32(), 8, 16, QLatin1Char('0')).toUpper();
}

Color mix(const Color &from, const Color &to, double t)
{
    return {mixChannel(from.a, to.a, t), mixChannel(from.r, to.r, t), mixChannel(from.g, to.g, t),
            mixChannel(from.b, to.b, t)};
}

Color withAlpha(const Color &c, double alpha) { return {alpha, c.r, c.g, c.b}; }

} // namespace nestara
