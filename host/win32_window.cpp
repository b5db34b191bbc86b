/*
 * Ties one native top-level window and its content child to an object. Open registers the shared
 * window class if needed and creates the window with `this` as creation parameter; WindowProcedure
 * stores that pointer with the window and from then on forwards messages to the virtual
 * HandleMessage. Closing starts either in Destroy or with the system's destroy message, and both
 * call OnClosing. The static object count and registration flag are shared by all instances and
 * together decide when the class is unregistered.
 */
#include "host/win32_window.h"

#include "host/host_functions.h"
#include "host/rules/window_messages.h"

namespace nestara::host {

namespace {
constexpr char16_t kWindowClassName[] = u"NESTARA_HOST_WINDOW";
}

int Win32Window::_liveWindowObjects = 0;
bool Win32Window::_classRegistered = false;

Win32Window::Win32Window(platform::embedding::EngineEmbedding &embedding) : _embedding(embedding)
{
    ++_liveWindowObjects;
}

Win32Window::~Win32Window()
{
    // Lowered before Destroy, so that the last object finds zero there and unregisters the class.
    --_liveWindowObjects;
    Destroy();
}

bool Win32Window::OnOpened() { return true; }

void Win32Window::OnClosing() {}

void Win32Window::registerClassOnce()
{
    if (_classRegistered)
        return;
    // A failed registration leaves the flag false, so the next Open tries again.
    _classRegistered = native::registerWindowClass(kWindowClassName, &Win32Window::WindowProcedure);
}

bool Win32Window::Open(const std::string &title, Point origin, Size size)
{
    Destroy();
    registerClassOnce();
    if (!_classRegistered)
        return false;

    // The size must be scaled before the window exists, so the DPI comes from the monitor nearest
    // the requested origin.
    const unsigned dpi = _embedding.monitorDpi(toMonitorId(native::monitorNearest(origin)));
    const native::Window window =
        native::createWindow(kWindowClassName, title, scaleToDpi(origin, size, dpi), this);
    if (!window)
        return false;

    ApplyDarkModeSetting(window);
    return OnOpened();
}

void Win32Window::SetQuitWhenClosed(bool quitWhenClosed) { _quitWhenClosed = quitWhenClosed; }

void Win32Window::AttachContent(native::Window content)
{
    _content = content;
    native::setParent(content, _window);
    fillWithContent(true);
    native::setFocus(content);
}

void Win32Window::Reveal() { native::showNormal(_window); }

native::Rect Win32Window::clientArea() const { return native::clientRect(_window); }

void Win32Window::fillWithContent(bool repaint)
{
    if (_content)
        native::moveWindow(_content, native::clientRect(_window), repaint);
}

void Win32Window::Destroy()
{
    // Runs even without a window, as on a first Open, and the destroy message calls it again, so
    // overrides must tolerate repeated calls.
    OnClosing();
    if (_window) {
        native::destroyWindow(_window);
        _window = nullptr;
    }
    // Open cannot reach zero here because its own object is counted; the class then stays
    // registered for the new window.
    if (_liveWindowObjects == 0 && _classRegistered) {
        native::unregisterWindowClass(kWindowClassName);
        _classRegistered = false;
    }
}

std::intptr_t Win32Window::WindowProcedure(native::Window window, unsigned message, std::uintptr_t wparam,
                                           std::intptr_t lparam)
{
    // Messages that arrive before this one find no user data and take the default path below.
    if (message == messages::kNonClientCreate) {
        auto *self = static_cast<Win32Window *>(native::creationParameter(lparam));
        native::setUserData(window, self);
        native::enableNonClientDpiScaling(window);
        self->_window = window;
        return native::defaultProcedure(window, message, wparam, lparam);
    }
    if (auto *self = static_cast<Win32Window *>(native::userData(window)))
        return self->HandleMessage(window, message, wparam, lparam);
    return native::defaultProcedure(window, message, wparam, lparam);
}

std::intptr_t Win32Window::HandleMessage(native::Window window, unsigned message, std::uintptr_t wparam,
                                         std::intptr_t lparam)
{
    switch (baseMessageAction(message)) {
    case BaseMessageAction::Closed: {
        // Cleared before OnClosing, so an override already sees a null handle().
        _window = nullptr;
        _content = nullptr; // destroyed with its parent
        OnClosing();
        const ClosedSteps steps = closedSteps(_liveWindowObjects, _quitWhenClosed);
        if (steps.unregisterClass && _classRegistered) {
            native::unregisterWindowClass(kWindowClassName);
            // Keeps Destroy from unregistering the class a second time.
            _classRegistered = false;
        }
        if (steps.postQuit)
            native::postQuit(0);
        return 0;
    }
    case BaseMessageAction::ResizeContent:
        fillWithContent(true);
        return 0;
    case BaseMessageAction::FocusContent:
        if (_content)
            native::setFocus(_content);
        return 0;
    case BaseMessageAction::MoveToSuggestedRect:
        native::moveToSuggestedRect(window, lparam);
        return 0;
    case BaseMessageAction::ApplyDarkMode:
        ApplyDarkModeSetting(window);
        return 0;
    case BaseMessageAction::Default:
        break;
    }
    return native::defaultProcedure(window, message, wparam, lparam);
}

} // namespace nestara::host
