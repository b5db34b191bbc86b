#pragma once

// A slippy map: raster tiles of a TileSource under a layer of markers. Drag (with inertia), the
// wheel (about the pointer), the +/− buttons and the keyboard pan and zoom it. Without tiles it
// still draws a neutral background in the theme's surface colours and its markers.

#include "platform/map/map_marker.h"
#include "platform/map/marker_groups.h"
#include "platform/map/tile_source.h"
#include "platform/widgets/accessibility.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

class QNetworkReply;
class QTimer;
class QVariantAnimation;

namespace platform::widgets {
class IconButton;
}

namespace platform::map {

struct MapLabels {
    QString zoomIn = QStringLiteral("Zoom in");
    QString zoomOut = QStringLiteral("Zoom out");
    QString attribution = QStringLiteral("OpenStreetMap contributors");
};

class MapView : public QWidget, public platform::widgets::AccessibleControl {
    Q_OBJECT
public:
    MapView(TileSource *source, const MapLabels &labels = {}, QWidget *parent = nullptr);
    ~MapView() override;

    void setCamera(const GeoPoint &center, double zoom);
    GeoPoint center() const;
    double zoom() const { return _zoom; }
    // Integer zoom whose tiles are drawn at the current (possibly fractional) zoom.
    int tileZoom() const;

    void setMarkers(std::vector<MapMarker> markers);
    const std::vector<MapMarker> &markers() const { return _markers; }
    // Markers closer than `distance` pixels at the current zoom are drawn as one group, its
    // picture made by `picture` for its number of markers; pressing a group zooms in on it.
    using GroupPicture = std::function<QPixmap(int count, qreal devicePixelRatio)>;
    void setMarkerGrouping(qreal distance, GroupPicture picture);
    // The groups at the current zoom (every marker alone without grouping).
    const std::vector<MarkerGroup> &markerGroups() const;
    // Index of the top-most marker standing alone under a widget position, or -1 (none, or a group).
    int markerAt(const QPointF &position) const;
    // Index into markerGroups() of the top-most group or marker under a widget position, or -1.
    int groupAt(const QPointF &position) const;
    QPointF toWidget(const GeoPoint &point) const;
    GeoPoint toGeo(const QPointF &position) const;

    void panBy(const QPointF &delta);
    // Zooms so that the point under `anchor` (widget coordinates) stays put; animated unless
    // `animate` is false.
    void zoomAbout(double zoom, const QPointF &anchor, bool animate = true);

    // Tiles with a request under way, and whether every visible tile is drawn from a real tile.
    std::vector<TileId> pendingTiles() const;
    bool visibleTilesComplete() const;

    QAccessible::Role accessibleRole() const override { return QAccessible::Graphic; }
    QString accessibleValue() const override;

    QSize sizeHint() const override { return {640, 480}; }
    QSize minimumSizeHint() const override { return {160, 160}; }

signals:
    void markerActivated(int index);
    void cameraChanged();
    // A tile arrived or failed: emitted after the view repainted it.
    void tilesChanged();

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void wheelEvent(QWheelEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    bool focusNextPrevChild(bool next) override;
    void focusOutEvent(QFocusEvent *) override;

private:
    struct Pending {
        QPointer<QNetworkReply> reply;
        bool cacheOnly = false;
    };

    QPointF centerPixels(double zoom) const;
    QRectF visibleWorldRect(int tileZoom) const;
    void setCenterPixels(const QPointF &pixels, double zoom);
    void cameraMoved();
    void scheduleRequests();
    void updateRequests();
    void request(const TileId &tile, bool cacheOnly);
    void finished(const TileId &tile, QNetworkReply *reply);
    void abortAll();
    bool drawFallback(QPainter &painter, const TileId &tile, const QRectF &target) const;
    void paintAttribution(QPainter &painter);
    void layoutControls();
    void stepInertia();
    void stopMotion();
    void focusMarker(int index);
    QPixmap groupPicture(int count) const;
    // A point in world pixels at zoom 0 (a marker's) where it shows in the widget.
    QPointF worldToWidget(const QPointF &world0) const;

    TileSource *_source;
    MapLabels _labels;
    QPointF _center0;              // camera centre in world pixels at zoom 0
    double _zoom = 12;
    std::vector<MapMarker> _markers;
    std::vector<QPointF> _markerWorld0;   // positions in world pixels at zoom 0
    int _focusedMarker = -1;
    qreal _groupDistance = 0;
    GroupPicture _groupPicture;
    // Worked out again when the zoom or the markers change.
    mutable std::vector<MarkerGroup> _groups;
    mutable double _groupsZoom = -1;
    mutable std::map<int, QPixmap> _groupPictures; // by count

    std::unordered_map<TileId, Pending> _pending;
    std::unordered_map<TileId, qint64> _failedAt;  // ms on _clock; retried after a pause
    QElapsedTimer _clock;
    QTimer *_requestTimer;

    // Pointer interaction.
    bool _pressed = false;
    bool _dragging = false;
    int _pressedGroup = -1;
    QPointF _pressPosition;
    QPointF _lastPosition;
    QPointF _velocity;              // pixels per second
    qint64 _lastMoveAt = 0;
    QTimer *_inertiaTimer;
    qint64 _inertiaAt = 0;
    QVariantAnimation *_zoomAnimation;
    QPointF _zoomAnchor;

    platform::widgets::IconButton *_zoomInButton;
    platform::widgets::IconButton *_zoomOutButton;
};

} // namespace platform::map
