#pragma once

#include "app/core/theme/color.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>

namespace nestara {

// The palette groups, in the order of the picker's filter chips.
enum class ThemeGroup { light, dark, soft, neon, bold, kids, luxe };

inline constexpr std::array<ThemeGroup, 7> kThemeGroups{ThemeGroup::light, ThemeGroup::dark, ThemeGroup::soft,
                                                       ThemeGroup::neon,  ThemeGroup::bold, ThemeGroup::kids,
                                                       ThemeGroup::luxe};

// The Persian label of a group.
QString label(ThemeGroup group);

// A set of groups.
class ThemeGroups {
public:
    constexpr ThemeGroups(std::initializer_list<ThemeGroup> groups)
    {
        for (ThemeGroup g : groups)
            _bits |= bit(g);
    }
    constexpr bool contains(ThemeGroup g) const { return (_bits & bit(g)) != 0; }
    constexpr bool operator==(const ThemeGroups &) const = default;

private:
    static constexpr unsigned bit(ThemeGroup g) { return 1u << unsigned(g); }
    unsigned _bits = 0;
};

// Two or three gradient stops, first stop first.
class ColorStops {
public:
    constexpr ColorStops(std::initializer_list<Color> stops)
    {
        for (const Color &c : stops)
            _stops[_count++] = c;
    }
    constexpr std::size_t size() const { return _count; }
    constexpr const Color *begin() const { return _stops.data(); }
    constexpr const Color *end() const { return _stops.data() + _count; }
    constexpr const Color &operator[](std::size_t i) const { return _stops[i]; }
    constexpr operator std::span<const Color>() const { return {begin(), end()}; }

private:
    std::array<Color, 3> _stops{};
    std::size_t _count = 0;
};

// One of the fixed colour palettes. Pure data: every derived colour is the theme builder's.
struct AppPalette {
    QStringView id;          // persisted and compared
    QStringView name;        // Persian display name
    QStringView description; // Persian one-liner under the name
    ThemeGroups groups;
    bool isDark;
    Color background;
    Color surface;
    Color text;
    Color muted;
    Color primary;
    Color secondary;
    Color tertiary;
    ColorStops heroColors;
    ColorStops secondColors;
    ColorStops thirdColors;
    // The palette's versions of the seven standard category colours, in their order.
    std::array<Color, 7> accents;
    double radius;
    double borderWidth;
    bool outlined; // flat: no card shadow, outline in the text colour
    bool glow;     // neon: outlines and shadows take the primary colour
};

// The nineteen palettes in display order. Entries live for the whole program; pass them by
// reference or pointer, never copy them.
extern const std::array<AppPalette, 19> appPalettes;

// The palette with exactly this id (case-sensitive), or null ("auto", empty, unknown ids).
const AppPalette *paletteById(QStringView id);

} // namespace nestara
