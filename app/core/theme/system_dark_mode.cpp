/*
 * Turns the watcher's reading into provider state: `build` gives the starting value and
 * `darkChanged` feeds later ones through `report`.
 */
#include "app/core/theme/system_dark_mode.h"

#include "platform/system/color_scheme_watcher.h"

namespace nestara {

SystemDarkMode::SystemDarkMode()
    : _watcher(std::make_unique<platform::system::ColorSchemeWatcher>(
          platform::system::ColorSchemeWatcher::Options{QString::fromLatin1(kSystemDarkVariable)}))
{
    QObject::connect(_watcher.get(), &platform::system::ColorSchemeWatcher::darkChanged, _watcher.get(),
                     [this](bool dark) { report(dark); });
}

// Defined here, where the watcher's type is complete, because the header only forward-declares it
// and `unique_ptr` must delete it.
SystemDarkMode::~SystemDarkMode() = default;

bool SystemDarkMode::build(platform::state::Ref &) { return _watcher->isDark(); }

const platform::state::NotifierProvider<SystemDarkMode> systemDarkModeProvider{"systemDarkMode"};

} // namespace nestara
