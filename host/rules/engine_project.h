#pragma once

#include "platform/embedding/engine_embedding.h"

#include <filesystem>
#include <string>
#include <vector>

namespace nestara::host {

// What the engine is started with: the files of the application inside the data directory and the
// program's arguments. Paths stay relative; the embedding resolves them.
struct EngineProject {
    std::filesystem::path assetsDirectory;
    std::filesystem::path icuDataPath;
    std::filesystem::path applicationLibraryPath;
    std::string entrypoint;
    std::vector<std::string> entrypointArguments;

    static EngineProject inDataDirectory(const std::filesystem::path &dataDirectory, std::vector<std::string> arguments);
    platform::embedding::EngineProperties engineProperties() const;
};

} // namespace nestara::host
