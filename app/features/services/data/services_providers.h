#pragma once

#include "platform/map/tile_source.h"
#include "platform/state/container.h"

#include <QString>

#include <memory>

namespace nestara {

// The map's tile server: the build setting NESTARA_TILE_URL, which the environment variable of
// the same name overrides. Only https, or http on a loopback host, is accepted; anything else
// falls back to the default server.
QUrl tileServerUrl();

// One tile source for the process, so the memory cache outlives a map recreated for another city.
// Tiles are cached on disk under the user's cache folder.
extern const platform::state::Provider<std::shared_ptr<platform::map::TileSource>> tileSourceProvider;

} // namespace nestara
