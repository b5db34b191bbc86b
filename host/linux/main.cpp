// The entry where there is no Win32: the same program start, over the Qt window-system layer.

#include "host/embedding_factory.h"
#include "host/host_program.h"

int main(int argc, char **argv)
{
    using namespace nestara::host;
    const auto embedding = createEngineEmbedding();
    return RunHostProgram(*embedding, {argv + 1, argv + argc});
}
