// The Windows GUI entry.

#include "host/embedding_factory.h"
#include "host/host_program.h"
#include "host/rules/command_line.h"

#include <windows.h>

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t *, int)
{
    using namespace nestara::host;
    const auto embedding = createEngineEmbedding();
    return RunHostProgram(*embedding, CommandLineArguments(reinterpret_cast<const char16_t *>(GetCommandLineW())));
}
