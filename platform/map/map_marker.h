#pragma once

#include "platform/map/web_mercator.h"

#include <QPixmap>
#include <QString>

namespace platform::map {

// A point of interest on the map: a picture drawn centred on its position, tappable within a
// circle around it. The picture is rendered once by whoever makes the marker, so drawing hundreds
// of markers per frame is a blit each.
struct MapMarker {
    GeoPoint position;
    QPixmap picture;          // its device pixel ratio is honoured
    QString accessibleName;   // read out when the marker has keyboard focus
    qreal hitRadius = 0;      // 0: half the picture's width
};

} // namespace platform::map
