#pragma once

// Web Mercator (EPSG:3857) in the pixel space of 256-pixel XYZ tiles.

#include <QPointF>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstddef>
#include <functional>
#include <optional>

namespace platform::map {

inline constexpr int kTileSize = 256;
inline constexpr int kMinZoom = 2;
inline constexpr int kMaxZoom = 19;

struct GeoPoint {
    double lat = 0;
    double lng = 0;
    bool operator==(const GeoPoint &) const = default;
};

// One tile of the XYZ scheme: x grows eastwards, y southwards, both in 0 .. 2^z - 1.
struct TileId {
    int z = 0;
    int x = 0;
    int y = 0;
    auto operator<=>(const TileId &) const = default;

    std::optional<TileId> parent() const;
};

// Pixel position of a point in the world image at `zoom` (the world is 256 * 2^zoom pixels wide).
QPointF projectToPixels(const GeoPoint &point, double zoom);
GeoPoint unprojectFromPixels(const QPointF &pixels, double zoom);
double worldSize(double zoom);

// Tiles at integer `tileZoom` covering `worldRect` (pixels at the same zoom), grown by `margin`
// tiles on every side. Columns wrap around the antimeridian; rows are clipped to the world.
template <typename F>
void forEachTile(const QRectF &worldRect, int tileZoom, int margin, F &&visit);

} // namespace platform::map

template <>
struct std::hash<platform::map::TileId> {
    std::size_t operator()(const platform::map::TileId &t) const noexcept
    {
        return (std::size_t(t.z) << 58) ^ (std::size_t(t.x) << 29) ^ std::size_t(t.y);
    }
};

namespace platform::map {

inline int wrapColumn(int x, int z)
{
    const int n = 1 << z;
    return ((x % n) + n) % n;
}

template <typename F>
void forEachTile(const QRectF &worldRect, int tileZoom, int margin, F &&visit)
{
    const int n = 1 << tileZoom;
    const int x0 = int(std::floor(worldRect.left() / kTileSize)) - margin;
    const int x1 = int(std::floor((worldRect.right() - 1e-9) / kTileSize)) + margin;
    const int y0 = std::max(0, int(std::floor(worldRect.top() / kTileSize)) - margin);
    const int y1 = std::min(n - 1, int(std::floor((worldRect.bottom() - 1e-9) / kTileSize)) + margin);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1 && x - x0 < n; ++x)
            visit(TileId{tileZoom, wrapColumn(x, tileZoom), y}, QPointF(double(x) * kTileSize, double(y) * kTileSize));
}

} // namespace platform::map
