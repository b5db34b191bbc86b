/*
 * Ties an engine and its view to the lifetime of a top-level window. OnOpened creates both,
 * attaches the view as content and leaves showing the window to a frame callback. From then until
 * OnClosing, HandleMessage offers messages to the view controller before the base class. These
 * methods share _viewController, and null there means that no view is running.
 */
#include "host/host_window.h"

#include "host/host_functions.h"
#include "host/rules/window_messages.h"

#include <cstdio>

namespace nestara::host {

HostWindow::HostWindow(platform::embedding::EngineEmbedding &embedding, EngineProject project)
    : Win32Window(embedding), _project(std::move(project))
{
}

// The base destructor only sees its own OnClosing, so the engine is shut down here.
HostWindow::~HostWindow() { _viewController.reset(); }

bool HostWindow::OnOpened()
{
    if (!Win32Window::OnOpened())
        return false;

    const native::Rect client = clientArea();
    _viewController.reset();
    auto engine = embedding().createEngine(_project.engineProperties());
    // A failed engine leaves _viewController null, so the check below covers both failures.
    if (engine)
        _viewController = embedding().createViewController(client.right - client.left, client.bottom - client.top,
                                                          std::move(engine));
    if (!_viewController) {
        std::fputs("Failed to create view controller.\n", stderr);
        std::fflush(stderr);
        return false;
    }
    const native::Window view = fromWindowId(_viewController->viewWindow());
    if (!view)
        return false;

    // No plug-ins to register.
    AttachContent(view);
    _viewController->engine().setNextFrameCallback([this] { Reveal(); });
    // A frame may have finished before the callback was set; asking for another keeps Reveal from
    // being missed.
    _viewController->forceRedraw();
    return true;
}

void HostWindow::OnClosing() { _viewController.reset(); }

std::intptr_t HostWindow::HandleMessage(native::Window window, unsigned message, std::uintptr_t wparam,
                                        std::intptr_t lparam)
{
    if (_viewController) {
        // A result here ends the handling, and the base class does not see the message.
        const auto result = _viewController->handleTopLevelMessage({toWindowId(window), message, wparam, lparam});
        if (result)
            return *result;
    }
    if (reloadsSystemFonts(message, _viewController != nullptr))
        _viewController->engine().reloadSystemFonts();
    return Win32Window::HandleMessage(window, message, wparam, lparam);
}

} // namespace nestara::host
