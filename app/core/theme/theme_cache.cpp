/*
 * Builds a theme on the first request for its palette id and returns the same shared object
 * afterwards.
 */
#include "app/core/theme/theme_cache.h"

namespace nestara {

std::shared_ptr<const AppTheme> ThemeCache::of(const AppPalette &palette)
{
    auto &slot = _themes[palette.id.toString()];
    // A build that throws leaves the slot empty, so the next request tries again.
    if (!slot)
        slot = _build(palette);
    return slot;
}

const platform::state::Provider<std::shared_ptr<ThemeCache>> themeCacheProvider{
    "themeCache", [](platform::state::Ref &) { return std::make_shared<ThemeCache>(); }};

} // namespace nestara
