// The Windows GUI entry.

#include "host/embedding_factory.h"
#include "host/host_program.h"
#include "host/rules/command_line.h"

#include "platform/system/process_end.h"

#include <windows.h>

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t *, int)
{
    using namespace nestara::host;
    int exitCode = 0;
    {
        // The inner block destroys the embedding before endProcess runs; exitCode is declared
        // outside so that the result outlives it.
        const auto embedding = createEngineEmbedding();
        exitCode = RunHostProgram(*embedding, CommandLineArguments(reinterpret_cast<const char16_t *>(GetCommandLineW())));
    }
    return platform::system::endProcess(exitCode);
}
