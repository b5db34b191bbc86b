/*
 * Joins the native window layer to the toolkit's embedding, passing on the user's colour setting,
 * the console streams and the window and monitor handles.
 */
#include "host/host_functions.h"

#include "host/rules/dark_mode.h"

namespace nestara::host {

void ApplyDarkModeSetting(native::Window window)
{
    const auto dark = darkTitleBarFor(native::readCurrentUserDword(kPersonalizeKey, kAppsUseLightThemeValue));
    // An empty result leaves the title bar as it is.
    if (dark)
        native::setDarkTitleBar(window, *dark);
}

void OpenDebugConsole(platform::embedding::EngineEmbedding &embedding)
{
    // The engine's streams are resynchronised only when a console was opened for them.
    if (native::openConsoleForStandardStreams())
        embedding.resynchronizeOutputStreams();
}

platform::embedding::NativeWindowId toWindowId(native::Window window)
{
    // The cast changes only the type, so fromWindowId gives back the same handle.
    return reinterpret_cast<platform::embedding::NativeWindowId>(window);
}

native::Window fromWindowId(platform::embedding::NativeWindowId id) { return reinterpret_cast<native::Window>(id); }

platform::embedding::NativeMonitorId toMonitorId(native::Monitor monitor)
{
    return reinterpret_cast<platform::embedding::NativeMonitorId>(monitor);
}

} // namespace nestara::host
