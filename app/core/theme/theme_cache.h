#pragma once

#include "app/core/theme/app_theme.h"

#include "platform/state/container.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>

namespace nestara {

// Built themes by palette id: each palette is built the first time it is asked for and then
// shared for the life of the container. Never cleared (at most one entry per palette).
class ThemeCache {
public:
    using Builder = std::function<std::shared_ptr<const AppTheme>(const AppPalette &)>;

    explicit ThemeCache(Builder build = buildTheme) : _build(std::move(build)) {}

    std::shared_ptr<const AppTheme> of(const AppPalette &palette);

private:
    Builder _build;
    std::map<QString, std::shared_ptr<const AppTheme>> _themes;
};

extern const platform::state::Provider<std::shared_ptr<ThemeCache>> themeCacheProvider;

} // namespace nestara
