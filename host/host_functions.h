#pragma once

#include "host/native/native_layer.h"
#include "platform/embedding/engine_embedding.h"

namespace nestara::host {

// The title bar and frame follow the user's app colour mode; the window's content follows the
// application's own theme.
void ApplyDarkModeSetting(native::Window window);

// A console of the program's own (when started under a debugger without one), receiving standard
// output and standard error, the engine's logging included.
void OpenDebugConsole(platform::embedding::EngineEmbedding &embedding);

// Native handles as the embedding carries them.
platform::embedding::NativeWindowId toWindowId(native::Window window);
native::Window fromWindowId(platform::embedding::NativeWindowId id);
platform::embedding::NativeMonitorId toMonitorId(native::Monitor monitor);

} // namespace nestara::host
