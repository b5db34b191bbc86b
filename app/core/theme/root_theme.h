#pragma once

#include "app/core/theme/theme_cache.h"

#include <QStringView>

#include <memory>

namespace nestara {

enum class ThemeMode { system, light, dark };

// What the root is themed with: a light and a dark theme and which of them is in effect.
struct RootThemes {
    std::shared_ptr<const AppTheme> light;
    std::shared_ptr<const AppTheme> dark;
    ThemeMode mode = ThemeMode::system;

    const std::shared_ptr<const AppTheme> &effective(bool systemDark) const;
};

// A known palette fixes both themes and its own brightness; "auto" or an unknown id uses
// "firoozeh" for light and "shab" for dark, following the system setting.
RootThemes rootThemes(ThemeCache &cache, QStringView themeId);

} // namespace nestara
