// The Windows GUI entry.

#include "host/embedding_factory.h"
#include "host/host_program.h"
#include "host/rules/command_line.h"

#include <cstdio>

#include <windows.h>

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t *, int)
{
    using namespace nestara::host;
    int exitCode = 0;
    {
        const auto embedding = createEngineEmbedding();
        exitCode = RunHostProgram(*embedding, CommandLineArguments(reinterpret_cast<const char16_t *>(GetCommandLineW())));
    }
    // Everything of ours has ended here: the window, the application, and its thread pool, which
    // finished the pending writes. Returning would cut off the threads left to the system and then
    // run every library's detach code, and the MinGW runtime's takes a lock that a thread of the
    // system leaving at that moment (a multimedia timer's, the thread pool's) held when it was cut
    // off: now and then the program never ended. Nothing is left for that code to do, so the
    // process ends here, with the output flushed.
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(exitCode));
    return exitCode;
}
