/*
 * Chooses the root's light and dark themes from a saved palette id, and the one in effect from the
 * mode and the system setting.
 */
#include "app/core/theme/root_theme.h"

#include <stdexcept>

namespace nestara {
namespace {

const AppPalette &requirePalette(QStringView id)
{
    const AppPalette *palette = paletteById(id);
    // Stops here with an exception instead of dereferencing null below.
    if (!palette)
        throw std::logic_error("fallback palette missing from the catalogue");
    return *palette;
}

} // namespace

const std::shared_ptr<const AppTheme> &RootThemes::effective(bool systemDark) const
{
    switch (mode) {
    case ThemeMode::light: return light;
    case ThemeMode::dark: return dark;
    case ThemeMode::system: break;
    }
    return systemDark ? dark : light;
}

RootThemes rootThemes(ThemeCache &cache, QStringView themeId)
{
    if (const AppPalette *palette = paletteById(themeId)) {
        // Both slots share this theme, so effective() returns it whatever the system setting.
        auto theme = cache.of(*palette);
        return {theme, theme, palette->isDark ? ThemeMode::dark : ThemeMode::light};
    }
    return {cache.of(requirePalette(u"firoozeh")), cache.of(requirePalette(u"shab")), ThemeMode::system};
}

} // namespace nestara
