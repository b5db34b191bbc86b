/*
 * Converts between degrees and pixels of the square world image, whose side doubles with each
 * whole zoom level. Within the latitude limit the two projections undo each other, up to rounding.
 */
#include "platform/map/web_mercator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::map {

namespace {
// Beyond this latitude the projection runs to infinity; the square world stops here.
constexpr double kMaxLatitude = 85.05112878;
} // namespace

std::optional<TileId> TileId::parent() const
{
    if (z == 0)
        return std::nullopt;
    // Halving rounds down, so four tiles share a parent: x 5, y 2 at zoom 3 lies in x 2, y 1 at
    // zoom 2.
    return TileId{z - 1, x / 2, y / 2};
}

double worldSize(double zoom) { return kTileSize * std::exp2(zoom); }

QPointF projectToPixels(const GeoPoint &point, double zoom)
{
    const double size = worldSize(zoom);
    const double lat = std::clamp(point.lat, -kMaxLatitude, kMaxLatitude) * std::numbers::pi / 180.0;
    const double x = (point.lng + 180.0) / 360.0 * size;
    // At the equator the logarithm is 0 and y is half the size; at the northern limit it is about
    // pi and y about 0.
    const double y = (1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / std::numbers::pi) / 2.0 * size;
    return {x, y};
}

GeoPoint unprojectFromPixels(const QPointF &pixels, double zoom)
{
    const double size = worldSize(zoom);
    const double lng = pixels.x() / size * 360.0 - 180.0;
    const double n = std::numbers::pi * (1.0 - 2.0 * pixels.y() / size);
    const double lat = std::atan(std::sinh(n)) * 180.0 / std::numbers::pi;
    return {lat, lng};
}

} // namespace platform::map
