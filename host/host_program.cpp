/*
 * Runs the host from console setup, through opening the window, to the end of the message loop,
 * and turns the outcome into an exit code.
 */
#include "host/host_program.h"

#include "host/host_functions.h"
#include "host/host_window.h"

#include <memory>

namespace nestara::host {

int RunHostProgram(platform::embedding::EngineEmbedding &embedding, std::vector<std::string> arguments)
{
    // The debugger is asked about only after attaching to the parent's console has failed.
    if (!native::attachParentConsole() && native::debuggerPresent())
        OpenDebugConsole(embedding);

    native::ComApartment apartment;
    auto window = std::make_unique<HostWindow>(embedding, EngineProject::inDataDirectory(kDataDirectory,
                                                                                          std::move(arguments)));
    if (!window->Open(kWindowTitle, {10, 10}, {1280, 720})) {
        window.reset();
        return 1;
    }
    window->SetQuitWhenClosed(true);
    native::runMessageLoop();

    apartment.release();
    window.reset();
    return 0;
}

} // namespace nestara::host
