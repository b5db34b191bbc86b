#pragma once

#include "platform/embedding/engine_embedding.h"

#include <memory>

namespace nestara::host {

// The toolkit's embedding this program is linked with.
std::unique_ptr<platform::embedding::EngineEmbedding> createEngineEmbedding();

} // namespace nestara::host
