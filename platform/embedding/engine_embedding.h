#pragma once

// What a desktop host needs from a UI toolkit's engine: create it, give it a view of a size inside
// a native window, learn when a frame has been drawn, and hand it what concerns it. Native handles
// travel as integers (a Win32 HWND/HMONITOR, or whatever the platform layer uses) so that this
// contract compiles on every platform.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::embedding {

using NativeWindowId = std::uintptr_t;
using NativeMonitorId = std::uintptr_t;

// What the engine is started with. Relative paths are resolved by the embedding.
struct EngineProperties {
    std::filesystem::path assetsPath;
    std::filesystem::path icuDataPath;
    std::filesystem::path applicationLibraryPath;
    std::string entrypoint; // empty: the library's default entry
    std::vector<std::string> entrypointArguments;
};

// A message sent to the host's top-level window, offered to the view before the host handles it.
struct TopLevelMessage {
    NativeWindowId window = 0;
    unsigned id = 0;
    std::uintptr_t wparam = 0;
    std::intptr_t lparam = 0;
};

class Engine {
public:
    virtual ~Engine() = default;

    // Runs once, after the next frame has been drawn, and is then released.
    virtual void setNextFrameCallback(std::function<void()> callback) = 0;
    virtual void reloadSystemFonts() = 0;
};

// Owns the engine and its view; destroying it shuts both down.
class ViewController {
public:
    virtual ~ViewController() = default;

    virtual Engine &engine() = 0;
    // The native window of the view, to be made a child of the host's window.
    virtual NativeWindowId viewWindow() const = 0;
    // Schedules a frame even if the application has not asked for one.
    virtual void forceRedraw() = 0;
    // A result when the view consumed the message.
    virtual std::optional<std::intptr_t> handleTopLevelMessage(const TopLevelMessage &message) = 0;
};

class EngineEmbedding {
public:
    virtual ~EngineEmbedding() = default;

    // Null when the engine cannot be created. Creating the engine does not run the application.
    virtual std::unique_ptr<Engine> createEngine(const EngineProperties &properties) = 0;
    // Runs the engine's application in a view of the given physical size. Takes the engine in
    // every case; null when the view cannot be created.
    virtual std::unique_ptr<ViewController> createViewController(int width, int height,
                                                                 std::unique_ptr<Engine> engine) = 0;
    // 96 is 100 %.
    virtual unsigned monitorDpi(NativeMonitorId monitor) = 0;
    // Makes the engine's logging follow newly opened standard streams.
    virtual void resynchronizeOutputStreams() = 0;
};

} // namespace platform::embedding
