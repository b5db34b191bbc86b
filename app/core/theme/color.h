#pragma once

#include <QColor>
#include <QString>

#include <cstdint>

namespace nestara {

// A colour as four fractional channels (0..1). Mixing and alpha changes keep the fractions:
// rounding to 8 bits happens only when a colour leaves the theme system (hex text).
struct Color {
    double a = 0;
    double r = 0;
    double g = 0;
    double b = 0;

    // An opaque colour from 0xRRGGBB.
    static constexpr Color rgb(std::uint32_t rgb)
    {
        return {1.0, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
    }
    static constexpr Color argb(std::uint32_t argb)
    {
        Color c = rgb(argb);
        c.a = ((argb >> 24) & 0xFF) / 255.0;
        return c;
    }

    constexpr bool operator==(const Color &) const = default;

    // 0xAARRGGBB, each channel rounded from its fraction.
    std::uint32_t toArgb32() const;
    // "#AARRGGBB" in upper-case hexadecimal.
    QString toHexArgb() const;
    QColor toQColor() const { return QColor::fromRgbF(float(r), float(g), float(b), float(a)); }
};

inline constexpr Color kWhite{1, 1, 1, 1};
inline constexpr Color kBlack{1, 0, 0, 0};
inline constexpr Color kTransparent{};

// Each channel moves from `from` towards `to` by t, clamped to 0..1.
Color mix(const Color &from, const Color &to, double t);
// `c` with its alpha replaced; red, green and blue unchanged.
Color withAlpha(const Color &c, double alpha);

} // namespace nestara
