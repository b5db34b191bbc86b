#pragma once

// Markers that would pile up on each other at a zoom, gathered into groups drawn as one.

#include <QPointF>

#include <vector>

namespace platform::map {

struct MarkerGroup {
    QPointF world0;           // where the group stands: its members' mean, in world pixels at zoom 0
    std::vector<int> members; // indexes into the markers, in their order
};

// A marker joins a group whose first marker lies within `distance` pixels of it at `zoom`;
// otherwise it starts one. With a distance of 0 every marker stands alone. Linear in the
// markers (a grid of `distance`-sized cells finds the candidates).
std::vector<MarkerGroup> groupMarkers(const std::vector<QPointF> &world0, double zoom, double distance);

} // namespace platform::map
