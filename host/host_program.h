#pragma once

#include "platform/embedding/engine_embedding.h"

#include <string>
#include <vector>

namespace nestara::host {

inline constexpr char kDataDirectory[] = "data";
inline constexpr char kWindowTitle[] = "nestara";

// The program from console to message loop: 0 after the window was closed, 1 when the window or
// the engine's view could not be created.
int RunHostProgram(platform::embedding::EngineEmbedding &embedding, std::vector<std::string> arguments);

} // namespace nestara::host
