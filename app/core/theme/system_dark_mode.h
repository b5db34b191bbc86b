#pragma once

#include "platform/state/container.h"

#include <memory>

namespace platform::system {
class ColorSchemeWatcher;
}

namespace nestara {

// Overrides the system setting: "1" dark, "0" light (tests, tools, screenshots).
inline constexpr char kSystemDarkVariable[] = "NESTARA_SYSTEM_DARK";

// Whether the operating system prefers dark mode; follows the setting while the app runs.
class SystemDarkMode : public platform::state::Notifier<bool> {
public:
    SystemDarkMode();
    ~SystemDarkMode() override;

    // A new reading of the system setting (the watcher reports every change here).
    void report(bool dark) { setState(dark); }

protected:
    bool build(platform::state::Ref &ref) override;

private:
    std::unique_ptr<platform::system::ColorSchemeWatcher> _watcher;
};

extern const platform::state::NotifierProvider<SystemDarkMode> systemDarkModeProvider;

} // namespace nestara
