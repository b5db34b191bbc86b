#pragma once

#include "host/rules/engine_project.h"
#include "host/win32_window.h"
#include "platform/embedding/engine_embedding.h"

#include <memory>

namespace nestara::host {

// The application's window: the engine's view fills it, and it shows itself once the view has
// drawn its first frame.
class HostWindow : public Win32Window {
public:
    HostWindow(platform::embedding::EngineEmbedding &embedding, EngineProject project);
    ~HostWindow() override;

    std::intptr_t HandleMessage(native::Window window, unsigned message, std::uintptr_t wparam,
                                std::intptr_t lparam) override;
    bool OnOpened() override;
    void OnClosing() override;

private:
    const EngineProject _project;
    std::unique_ptr<platform::embedding::ViewController> _viewController;
};

} // namespace nestara::host
