#pragma once

// The window messages the host reacts to, with their Win32 numbers (the Windows build checks them
// against <windows.h>; the layer used elsewhere sends the same numbers), and what the base window
// does with each.

#include <cstdint>

namespace nestara::host::messages {

inline constexpr unsigned kDestroy = 0x0002;
inline constexpr unsigned kSize = 0x0005;
inline constexpr unsigned kActivate = 0x0006;
inline constexpr unsigned kClose = 0x0010;
inline constexpr unsigned kFontChange = 0x001D;
inline constexpr unsigned kNonClientCreate = 0x0081;
inline constexpr unsigned kDpiChanged = 0x02E0;
inline constexpr unsigned kColorizationChanged = 0x0320; // WM_DWMCOLORIZATIONCOLORCHANGED

} // namespace nestara::host::messages

namespace nestara::host {

enum class BaseMessageAction {
    Closed,              // forget the handle, OnClosing, maybe unregister the class and quit
    ResizeContent,       // the child fills the client area again
    FocusContent,        // the child gets the keyboard focus
    MoveToSuggestedRect, // the system's rectangle for the new DPI
    ApplyDarkMode,       // the title bar follows the system setting again
    Default,             // the default window procedure
};

BaseMessageAction baseMessageAction(unsigned message);

// What follows the destruction of the native window.
struct ClosedSteps {
    bool unregisterClass = false;
    bool postQuit = false;
    friend bool operator==(const ClosedSteps &, const ClosedSteps &) = default;
};
ClosedSteps closedSteps(int liveWindowObjects, bool quitWhenClosed);

// The host window tells the engine about installed or removed fonts, as long as it has one.
bool reloadsSystemFonts(unsigned message, bool hasViewController);

} // namespace nestara::host
