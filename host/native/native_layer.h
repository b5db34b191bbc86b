#pragma once

// The few window-system operations the host needs, named after what they do. On Windows each is a
// thin call into Win32; elsewhere a small layer over Qt stands in, sending the host's window the same
// messages (see host/rules/window_messages.h) so that the host's structure is the same everywhere.

#include "host/rules/dpi_scaling.h"

#include <cstdint>
#include <optional>
#include <string>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
class QWidget;
class QScreen;
#endif

namespace nestara::host::native {

#ifdef _WIN32
using Window = HWND;
using Monitor = HMONITOR;
#else
using Window = QWidget *;
using Monitor = QScreen *;
#endif

// Same shape as a Win32 window procedure.
using WindowProcedure = std::intptr_t (*)(Window, unsigned, std::uintptr_t, std::intptr_t);

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Window class: redraw on resize, arrow cursor, the program's icon, no background, no menu.
bool registerWindowClass(const char16_t *className, WindowProcedure procedure);
void unregisterWindowClass(const char16_t *className);

Monitor monitorNearest(Point point);

// A hidden overlapped window (title bar, system menu, sizing border, minimise and maximise) at the
// given physical bounds. `creationParameter` comes back with the non-client creation message.
Window createWindow(const char16_t *className, const std::string &title, ScaledBounds bounds,
                    void *creationParameter);
void *creationParameter(std::intptr_t nonClientCreateLParam);
void destroyWindow(Window window);
std::intptr_t defaultProcedure(Window window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam);

void setUserData(Window window, void *data);
void *userData(Window window);
// Per-monitor scaling of the title bar where the system offers it; skipped otherwise.
void enableNonClientDpiScaling(Window window);

Rect clientRect(Window window);
void setParent(Window child, Window parent);
void moveWindow(Window window, Rect bounds, bool repaint);
void setFocus(Window window);
void showNormal(Window window);
// The rectangle the system suggests with a DPI change, without activating or reordering.
void moveToSuggestedRect(Window window, std::intptr_t dpiChangedLParam);

void postQuit(int exitCode);
void runMessageLoop();

// A 32-bit value under the current user's key; nothing when absent or of another type.
std::optional<std::uint32_t> readCurrentUserDword(const char16_t *subKey, const char16_t *valueName);
void setDarkTitleBar(Window window, bool dark);

bool attachParentConsole();
bool debuggerPresent();
// A console of our own with the standard streams reopened on it; false when none could be made.
bool openConsoleForStandardStreams();

// The thread's single-threaded COM apartment, for as long as this lives.
class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment &) = delete;
    ComApartment &operator=(const ComApartment &) = delete;
    void release();

private:
    bool _initialized = false;
};

} // namespace nestara::host::native
