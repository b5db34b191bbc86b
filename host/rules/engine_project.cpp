/*
 * Builds the engine's start settings in two steps: inDataDirectory derives the file paths from one
 * directory, and engineProperties hands them over in the embedding's own type.
 */
#include "host/rules/engine_project.h"

namespace nestara::host {

EngineProject EngineProject::inDataDirectory(const std::filesystem::path &dataDirectory,
                                             std::vector<std::string> arguments)
{
    // The operator / joins with a separator, so "data" gives data/assets; no file is checked here.
    return {.assetsDirectory = dataDirectory / "assets",
            .icuDataPath = dataDirectory / "icudtl.dat",
            .applicationLibraryPath = dataDirectory / "app.so",
            .entrypoint = {},
            .entrypointArguments = std::move(arguments)};
}

platform::embedding::EngineProperties EngineProject::engineProperties() const
{
    return {.assetsPath = assetsDirectory,
            .icuDataPath = icuDataPath,
            .applicationLibraryPath = applicationLibraryPath,
            .entrypoint = entrypoint,
            .entrypointArguments = entrypointArguments};
}

} // namespace nestara::host
