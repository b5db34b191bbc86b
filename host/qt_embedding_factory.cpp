/*
 * Supplies the Qt implementation behind the EngineEmbedding interface; the caller owns it.
 */
#include "host/embedding_factory.h"

#include "app/embedding/qt_embedding.h"

namespace nestara::host {

std::unique_ptr<platform::embedding::EngineEmbedding> createEngineEmbedding()
{
    return std::make_unique<QtEngineEmbedding>();
}

} // namespace nestara::host
