#pragma once

#include "app/shared/models/city.h"
#include "app/shared/models/service_center.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <vector>

namespace platform::map {
class MapView;
class TileSource;
} // namespace platform::map

namespace nestara {

// A centre's marker: a 40 px disc in `fill` with a white 3 px ring and a soft shadow, holding the
// category's glyph in the colour that reads best on the fill.
QPixmap serviceMarkerPicture(const QString &icon, const QColor &fill, qreal devicePixelRatio);
// Centres piled on each other: the same disc, holding their count in Persian digits.
QPixmap serviceGroupPicture(int count, const QColor &fill, const QFont &font, qreal devicePixelRatio);

// The services map of one city: it opens on the city's centre at zoom 12, and new centres only
// replace its markers, so the camera stays where the user put it. Markers that would overlap
// (within a marker's width) show as one disc with their count, which zooms in when pressed.
class ServicesMap : public QWidget {
    Q_OBJECT
public:
    static constexpr double kCityZoom = 12;
    // The fill of a category's marker in the current theme.
    using MarkerFill = std::function<QColor(const QString &category)>;

    ServicesMap(platform::map::TileSource *tiles, const City &city, MarkerFill fill, QWidget *parent = nullptr);

    std::int64_t cityId() const { return _cityId; }
    void setCenters(std::vector<ServiceCenter> centers);
    const std::vector<ServiceCenter> &centers() const { return _centers; }
    platform::map::MapView *map() const { return _map; }

signals:
    void centerActivated(const nestara::ServiceCenter &center);

protected:
    void changeEvent(QEvent *event) override;

private:
    void renderMarkers();
    void groupMarkers();

    std::int64_t _cityId;
    MarkerFill _fill;
    platform::map::MapView *_map;
    std::vector<ServiceCenter> _centers;
};

} // namespace nestara
