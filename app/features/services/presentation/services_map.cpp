/*
 * Draws the service centres of a city as round markers on a map and reports the centre whose
 * marker is pressed. setCenters stores the list and renderMarkers turns it into markers in the
 * same order, so an index from the map leads back to its centre. Single markers and group discs
 * share one drawing routine and differ only in what they put inside. A palette change draws both
 * again, as their colours are fixed at the time they are made.
 */
#include "app/features/services/presentation/services_map.h"

#include "app/core/theme/contrast.h"
#include "app/core/utils/format.h"
#include "app/shared/models/service_category.h"

#include "platform/map/map_view.h"
#include "platform/widgets/icon.h"
#include "platform/widgets/paint.h"
#include "platform/widgets/theme_scope.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <functional>
#include <map>

namespace nestara {

namespace {
constexpr int kMarkerSize = 40;
constexpr int kShadowPad = 8; // room around the disc for the shadow
constexpr qreal kRing = 3;
constexpr qreal kGlyph = 18;

// Color takes alpha first, unlike the usual red, green, blue, alpha order of QColor.
Color toColor(const QColor &c) { return Color{c.alphaF(), c.redF(), c.greenF(), c.blueF()}; }

// A 40 px disc in `fill` with a white 3 px ring and a soft shadow; `content` draws inside it in the
// colour that reads best on the fill.
QPixmap discPicture(const QColor &fill, qreal devicePixelRatio,
                    const std::function<void(QPainter &, const QRectF &disc, const QColor &onFill)> &content)
{
    // The side is 40 + 2 * 8 = 56 in logical units. At a device pixel ratio of 2 the pixmap holds
    // 112 by 112 pixels, while the painting below still uses the 56-unit coordinates.
    const int side = kMarkerSize + 2 * kShadowPad;
    QPixmap picture(QSize(side, side) * devicePixelRatio);
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(Qt::transparent);
    const QRectF disc(kShadowPad, kShadowPad, kMarkerSize, kMarkerSize);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    platform::widgets::SoftShadow shadow;
    shadow.paint(painter, disc, kMarkerSize / 2.0, {platform::widgets::Shadow{QColor(0, 0, 0, 66), {0, 2}, 6, 0}},
                 QRectF(0, 0, side, side));
    painter.setPen(Qt::NoPen);
    // The ring is what remains of a full white disc: the fill goes on top, 3 units smaller on each
    // side, so a 34-unit circle covers the middle of the 40-unit one.
    painter.setBrush(Qt::white);
    painter.drawEllipse(disc);
    painter.setBrush(fill);
    painter.drawEllipse(disc.adjusted(kRing, kRing, -kRing, -kRing));
    content(painter, disc, onColor(toColor(fill)).toQColor());
    painter.end();
    return picture;
}

} // namespace

QPixmap serviceMarkerPicture(const QString &icon, const QColor &fill, qreal devicePixelRatio)
{
    return discPicture(fill, devicePixelRatio, [&icon](QPainter &painter, const QRectF &disc, const QColor &onFill) {
        platform::widgets::paintIcon(painter, disc, icon, kGlyph, onFill);
    });
}

QPixmap serviceGroupPicture(int count, const QColor &fill, const QFont &font, qreal devicePixelRatio)
{
    return discPicture(fill, devicePixelRatio, [&](QPainter &painter, const QRectF &disc, const QColor &onFill) {
        painter.setPen(onFill);
        painter.setFont(font);
        painter.drawText(disc, Qt::AlignCenter, toPersianDigits(count));
    });
}

ServicesMap::ServicesMap(platform::map::TileSource *tiles, const City &city, MarkerFill fill, QWidget *parent)
    : QWidget(parent), _cityId(city.id()), _fill(std::move(fill)),
      _map(new platform::map::MapView(tiles, {QStringLiteral("بزرگ‌نمایی"), QStringLiteral("کوچک‌نمایی"),
                                              QStringLiteral("OpenStreetMap contributors")}))
{
    _map->setObjectName(QStringLiteral("servicesMap"));
    _map->setAccessibleName(QStringLiteral("نقشه مراکز خدمات ") + city.name());
    _map->setCamera({city.lat(), city.lng()}, kCityZoom);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_map);
    groupMarkers();
    connect(_map, &platform::map::MapView::markerActivated, this, [this](int index) {
        // The index refers to the markers last set, so it is checked against the current list
        // before use. The signal passes a reference into that list, which setCenters replaces; a
        // receiver that needs the centre for longer has to copy it.
        if (index >= 0 && index < int(_centers.size()))
            emit centerActivated(_centers[std::size_t(index)]);
    });
}

void ServicesMap::setCenters(std::vector<ServiceCenter> centers)
{
    _centers = std::move(centers);
    renderMarkers();
}

void ServicesMap::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange) {
        // The fills follow the palette's accents.
        renderMarkers();
        // The grouping function holds its own copies of the fill and font, so a new theme reaches
        // the group discs only by installing a new function.
        groupMarkers();
    }
    QWidget::changeEvent(event);
}

void ServicesMap::renderMarkers()
{
    const qreal dpr = devicePixelRatioF();
    // Hundreds of centres share a handful of categories: draw each look once.
    std::map<QString, QPixmap> pictures;
    std::vector<platform::map::MapMarker> markers;
    markers.reserve(_centers.size());
    for (const auto &center : _centers) {
        // try_emplace reports added only for the first centre of a category. Later ones find the
        // finished picture, and copying a QPixmap shares its pixels: 300 centres in 5 categories
        // cost 5 drawings.
        auto [it, added] = pictures.try_emplace(center.category());
        if (added)
            it->second = serviceMarkerPicture(serviceCategoryIcon(center.category()), _fill(center.category()), dpr);
        // The last value is 20, half of the disc alone; the 8 units of shadow room in the picture
        // are not counted.
        markers.push_back({{center.lat(), center.lng()}, it->second, center.name(), kMarkerSize / 2.0});
    }
    _map->setMarkers(std::move(markers));
}

// Centres whose markers would overlap at the current zoom show as one disc with their count.
void ServicesMap::groupMarkers()
{
    const platform::widgets::ThemeData &theme = platform::widgets::ThemeScope::of(this);
    const QColor fill = theme.scheme.primary;
    const QFont font = platform::widgets::fontFor(theme, 15, 700);
    // The device pixel ratio arrives with each call, so only the colour and font are fixed here.
    _map->setMarkerGrouping(kMarkerSize, [fill, font](int count, qreal dpr) {
        return serviceGroupPicture(count, fill, font, dpr);
    });
}

} // namespace nestara
