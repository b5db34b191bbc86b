#pragma once

#include "host/native/native_layer.h"
#include "platform/embedding/engine_embedding.h"
#include "host/rules/dpi_scaling.h"

#include <cstdint>
#include <string>

namespace nestara::host {

// A top-level window: created hidden and DPI-scaled, filled by one child content window, shown on
// request. Subclasses add what happens when it opens and closes.
class Win32Window {
public:
    // The embedding tells the DPI of the monitor the window opens on.
    explicit Win32Window(platform::embedding::EngineEmbedding &embedding);
    virtual ~Win32Window();
    Win32Window(const Win32Window &) = delete;
    Win32Window &operator=(const Win32Window &) = delete;

    virtual std::intptr_t HandleMessage(native::Window window, unsigned message, std::uintptr_t wparam,
                                        std::intptr_t lparam);
    // True for success; the base has nothing to do.
    virtual bool OnOpened();
    virtual void OnClosing();

    // Origin and size in logical pixels (96 per inch). True when the window exists and OnOpened
    // succeeded.
    bool Open(const std::string &title, Point origin, Size size);
    void SetQuitWhenClosed(bool quitWhenClosed);
    // Makes `content` a child filling the whole client area, with the keyboard focus.
    void AttachContent(native::Window content);
    void Reveal();

    native::Window handle() const { return _window; }
    native::Rect clientArea() const;

    static int liveWindowObjects() { return _liveWindowObjects; }
    static bool classRegistered() { return _classRegistered; }

protected:
    platform::embedding::EngineEmbedding &embedding() const { return _embedding; }

private:
    static std::intptr_t WindowProcedure(native::Window window, unsigned message, std::uintptr_t wparam,
                                         std::intptr_t lparam);
    void Destroy();
    void fillWithContent(bool repaint);
    static void registerClassOnce();

    platform::embedding::EngineEmbedding &_embedding;
    native::Window _window = nullptr;
    native::Window _content = nullptr;
    bool _quitWhenClosed = false;

    static int _liveWindowObjects;
    static bool _classRegistered;
};

} // namespace nestara::host
