/*
 * Clusters markers greedily in one pass: each joins an earlier group found through a hash grid or
 * starts its own. Reach is tested in pixels at the given zoom, while positions are averaged at
 * zoom 0. The marker order can change the result.
 */
#include "platform/map/marker_groups.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace platform::map {

std::vector<MarkerGroup> groupMarkers(const std::vector<QPointF> &world0, double zoom, double distance)
{
    std::vector<MarkerGroup> groups;
    if (distance <= 0) {
        groups.reserve(world0.size());
        for (std::size_t i = 0; i < world0.size(); ++i)
            groups.push_back({world0[i], {int(i)}});
        return groups;
    }
    const double scale = std::exp2(zoom);
    const auto cellOf = [distance](double v) { return std::int64_t(std::floor(v / distance)); };
    // The mask keeps a negative y from sign-extending over x's half.
    const auto key = [](std::int64_t x, std::int64_t y) { return (x << 32) ^ (y & 0xffffffff); };
    std::unordered_map<std::int64_t, std::vector<std::size_t>> grid; // groups by their first marker's cell
    std::vector<QPointF> firsts; // each group's first marker, in pixels at `zoom`
    std::vector<QPointF> sums;
    for (std::size_t i = 0; i < world0.size(); ++i) {
        const QPointF at = world0[i] * scale;
        const std::int64_t cx = cellOf(at.x()), cy = cellOf(at.y());
        // The size stands for "no group found" and is also the index a new group will get.
        std::size_t joined = groups.size();
        // A first marker in reach is at most one cell away: with distance 40, a marker at 95 (cell
        // 2) reaches 55 to 135, cells 1 to 3.
        for (std::int64_t dy = -1; dy <= 1 && joined == groups.size(); ++dy)
            for (std::int64_t dx = -1; dx <= 1 && joined == groups.size(); ++dx)
                if (const auto cell = grid.find(key(cx + dx, cy + dy)); cell != grid.end())
                    for (const std::size_t g : cell->second) {
                        // Measured to the first marker, not the mean, so groups don't creep along
                        // a chain: with 40, markers at 0, 30 and 60 give {0, 30} and {60}.
                        const QPointF d = firsts[g] - at;
                        if (QPointF::dotProduct(d, d) <= distance * distance) {
                            joined = g;
                            break;
                        }
                    }
        if (joined == groups.size()) {
            groups.push_back({{}, {}});
            firsts.push_back(at);
            sums.push_back({});
            grid[key(cx, cy)].push_back(joined);
        }
        groups[joined].members.push_back(int(i));
        sums[joined] += world0[i];
    }
    for (std::size_t g = 0; g < groups.size(); ++g)
        groups[g].world0 = sums[g] / qreal(groups[g].members.size());
    return groups;
}

} // namespace platform::map
