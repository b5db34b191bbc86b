/*
 * A map widget that draws tiles and markers and lets the user pan, zoom and pick them. The camera
 * is `_center0`, the centre in pixels of zoom 0, plus a fractional `_zoom`; camera changes end in
 * cameraMoved, which repaints and schedules tile requests. A zero-interval timer runs
 * updateRequests, whose replies pass through finished into the tile source, and painting reads the
 * images from there. Marker groups are worked out on demand for the current zoom and shared by
 * painting and hit testing, so both see the same picture.
 */
#include "platform/map/map_view.h"

#include "platform/widgets/button.h"
#include "platform/widgets/paint.h"
#include "platform/widgets/theme_scope.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace platform::map {

namespace {
constexpr int kRequestMargin = 1;         // tiles requested beyond the visible ones, each side
constexpr int kRequestsPerTurn = 4;       // tile requests started in one turn of the event loop
constexpr int kFallbackLevels = 6;        // how far up a missing tile looks for an ancestor
constexpr qint64 kFailureRetryMs = 30000; // a failed tile is asked for again after this pause
// Manhattan distance from the press, in pixels, at which a click becomes a drag.
constexpr qreal kDragThreshold = 4;
constexpr qreal kKeyPanStep = 96;
// After this time the throw has slowed to 1/e, about 37 %, of its speed.
constexpr qreal kInertiaTimeConstantMs = 325;
constexpr qreal kInertiaMinSpeed = 30;    // pixels per second
constexpr int kFrameMs = 16;
constexpr int kControlMargin = 12;

// How far from its point a press still reaches a marker.
qreal markerRadius(const MapMarker &marker)
{
    // Uses logical width: a picture 64 pixels wide at device pixel ratio 2 counts as 32, giving a
    // radius of 16.
    return marker.hitRadius > 0 ? marker.hitRadius : marker.picture.deviceIndependentSize().width() / 2;
}
} // namespace

MapView::MapView(TileSource *source, const MapLabels &labels, QWidget *parent)
    : QWidget(parent), _source(source), _labels(labels), _requestTimer(new QTimer(this)),
      _inertiaTimer(new QTimer(this)), _zoomAnimation(new QVariantAnimation(this)),
      _zoomInButton(new widgets::IconButton(QStringLiteral("add"), labels.zoomIn, this)),
      _zoomOutButton(new widgets::IconButton(QStringLiteral("remove"), labels.zoomOut, this))
{
    registerAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background, so paintEvent has to cover the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::OpenHandCursor);
    _clock.start();

    // Single-shot with no delay: several camera changes in one turn of the event loop lead to one
    // updateRequests.
    _requestTimer->setSingleShot(true);
    _requestTimer->setInterval(0);
    connect(_requestTimer, &QTimer::timeout, this, &MapView::updateRequests);

    _inertiaTimer->setInterval(kFrameMs);
    connect(_inertiaTimer, &QTimer::timeout, this, &MapView::stepInertia);

    _zoomAnimation->setDuration(180);
    _zoomAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(_zoomAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // Passing false applies the step at once; true would restart the animation from inside its
        // own callback.
        zoomAbout(value.toDouble(), _zoomAnchor, false);
    });

    for (auto *button : {_zoomInButton, _zoomOutButton}) {
        button->setVariant(widgets::IconButton::Variant::Tonal);
        button->setFocusPolicy(Qt::NoFocus); // the map itself takes +/−; Tab walks the markers
    }
    // Computed at the click, because the widget's size can change after construction.
    auto centreOfView = [this] { return QPointF(width() / 2.0, height() / 2.0); };
    // Rounding first lands on whole levels: 12.4 goes to 13, and 12.6 goes to 14.
    connect(_zoomInButton, &QAbstractButton::clicked, this,
            [this, centreOfView] { zoomAbout(std::round(_zoom) + 1, centreOfView()); });
    connect(_zoomOutButton, &QAbstractButton::clicked, this,
            [this, centreOfView] { zoomAbout(std::round(_zoom) - 1, centreOfView()); });

    // Comes last because setCamera uses the timers and the animation set up above.
    setCamera({35.6892, 51.3890}, 12);
}

// abortAll disconnects the replies before aborting them, so finished is not called on a widget
// being destroyed.
MapView::~MapView() { abortAll(); }

void MapView::setCamera(const GeoPoint &center, double zoom)
{
    stopMotion();
    _zoom = std::clamp(zoom, double(kMinZoom), double(kMaxZoom));
    // Kept in zoom 0 pixels, so the stored centre does not depend on the current zoom.
    _center0 = projectToPixels(center, 0);
    cameraMoved();
}

GeoPoint MapView::center() const { return unprojectFromPixels(_center0, 0); }

int MapView::tileZoom() const { return std::clamp(int(std::lround(_zoom)), kMinZoom, kMaxZoom); }

// Pixel coordinates double with each level, so at zoom 3 the stored centre is multiplied by 8.
QPointF MapView::centerPixels(double zoom) const { return _center0 * std::exp2(zoom); }

void MapView::setCenterPixels(const QPointF &pixels, double zoom)
{
    QPointF c = pixels / std::exp2(zoom);
    // The world repeats sideways. The inner fmod may be negative, so one width is added and the
    // result folded again: -10 becomes kTileSize - 10, and kTileSize + 10 becomes 10.
    c.setX(std::fmod(std::fmod(c.x(), double(kTileSize)) + kTileSize, double(kTileSize)));
    // There is no repetition north to south, so the centre stops at the edge.
    c.setY(std::clamp(c.y(), 0.0, double(kTileSize)));
    _center0 = c;
}

QRectF MapView::visibleWorldRect(int tileZoom) const
{
    // At zoom 12.5 with level 13 the scale is about 0.707, so a widget 800 pixels wide covers
    // about 1131 tile pixels.
    const double scale = std::exp2(_zoom - tileZoom); // screen pixels per tile-zoom pixel
    const QSizeF size(width() / scale, height() / scale);
    const QPointF centre = centerPixels(tileZoom);
    return {centre - QPointF(size.width() / 2, size.height() / 2), size};
}

QPointF MapView::toWidget(const GeoPoint &point) const { return worldToWidget(projectToPixels(point, 0)); }

QPointF MapView::worldToWidget(const QPointF &world0) const
{
    return (world0 - _center0) * std::exp2(_zoom) + QPointF(width() / 2.0, height() / 2.0);
}

GeoPoint MapView::toGeo(const QPointF &position) const
{
    // The inverse of worldToWidget: offset from the middle, divided by the zoom factor, added to
    // the centre.
    const QPointF offset = position - QPointF(width() / 2.0, height() / 2.0);
    return unprojectFromPixels(_center0 + offset / std::exp2(_zoom), 0);
}

void MapView::setMarkers(std::vector<MapMarker> markers)
{
    _markers = std::move(markers);
    _markerWorld0.clear();
    _markerWorld0.reserve(_markers.size());
    // Projected once here, so that painting and hit testing need just a subtraction and a scaling
    // for each position.
    for (const auto &marker : _markers)
        _markerWorld0.push_back(projectToPixels(marker.position, 0));
    // These indexes refer to the old markers and groups, and -1 for the zoom marks the cached
    // grouping as stale.
    _focusedMarker = -1;
    _pressedGroup = -1;
    _groupsZoom = -1;
    update();
}

void MapView::setMarkerGrouping(qreal distance, GroupPicture picture)
{
    _groupDistance = distance;
    _groupPicture = std::move(picture);
    // The cached pictures were made by the previous function.
    _groupPictures.clear();
    _groupsZoom = -1;
    update();
}

const std::vector<MarkerGroup> &MapView::markerGroups() const
{
    // Panning leaves the groups as they are; a changed zoom rebuilds them. The returned reference
    // shows the new content after a rebuild, so do not keep indexes into it across a zoom. Without
    // a group picture the distance passed is 0.
    if (_groupsZoom != _zoom) {
        _groups = groupMarkers(_markerWorld0, _zoom, _groupPicture ? _groupDistance : 0);
        _groupsZoom = _zoom;
    }
    return _groups;
}

QPixmap MapView::groupPicture(int count) const
{
    // Drawn at the first request for a count and reused by later groups of that size.
    // `_groupPicture` must be set by then; the callers ask just for groups with several members.
    auto [it, added] = _groupPictures.try_emplace(count);
    if (added)
        it->second = _groupPicture(count, devicePixelRatioF());
    return it->second;
}

int MapView::groupAt(const QPointF &position) const
{
    const std::vector<MarkerGroup> &groups = markerGroups();
    // Backwards, because paintEvent draws forwards: where pictures overlap, the one on top wins.
    for (int g = int(groups.size()) - 1; g >= 0; --g) {
        const MarkerGroup &group = groups[std::size_t(g)];
        const qreal radius = group.members.size() > 1
                                 ? groupPicture(int(group.members.size())).deviceIndependentSize().width() / 2
                                 : markerRadius(_markers[std::size_t(group.members.front())]);
        const QPointF d = worldToWidget(group.world0) - position;
        // Compares squares to avoid a root: with radius 16 an offset of (10, 12) gives 244, below
        // 256, and hits.
        if (QPointF::dotProduct(d, d) <= radius * radius)
            return g;
    }
    return -1;
}

int MapView::markerAt(const QPointF &position) const
{
    const int g = groupAt(position);
    if (g < 0)
        return -1;
    const MarkerGroup &group = markerGroups()[std::size_t(g)];
    // A group of several markers also gives -1, as no single marker can be named.
    return group.members.size() == 1 ? group.members.front() : -1;
}

void MapView::panBy(const QPointF &delta)
{
    // `delta` moves the picture, so the centre goes the other way: dragging 100 pixels right moves
    // it 100 pixels left.
    setCenterPixels(centerPixels(_zoom) - delta, _zoom);
    cameraMoved();
}

void MapView::zoomAbout(double zoom, const QPointF &anchor, bool animate)
{
    zoom = std::clamp(zoom, double(kMinZoom), double(kMaxZoom));
    if (animate) {
        _zoomAnimation->stop();
        _zoomAnchor = anchor;
        // Starts from the zoom now on screen, so interrupting a running animation causes no jump.
        _zoomAnimation->setStartValue(_zoom);
        _zoomAnimation->setEndValue(zoom);
        _zoomAnimation->start();
        return;
    }
    // Must be read before `_zoom` changes, as toGeo uses it. The centre is then placed so that
    // this point stays under the anchor: 100 pixels right of the middle, it would move to 200 one
    // level up, so the centre shifts 100 pixels towards it. At the north and south edges the clamp
    // in setCenterPixels takes precedence.
    const GeoPoint fixed = toGeo(anchor);
    _zoom = zoom;
    const QPointF offset = anchor - QPointF(width() / 2.0, height() / 2.0);
    setCenterPixels(projectToPixels(fixed, _zoom) - offset, _zoom);
    cameraMoved();
}

void MapView::cameraMoved()
{
    update();
    scheduleRequests();
    emit cameraChanged();
}

void MapView::scheduleRequests()
{
    if (!_requestTimer->isActive())
        _requestTimer->start();
}

// Asks for the visible tiles plus a margin and cancels every request for a tile that left it.
void MapView::updateRequests()
{
    // Nothing is visible yet; resizeEvent schedules another run once there is a size.
    if (width() <= 0 || height() <= 0)
        return;
    const int z = tileZoom();
    std::vector<TileId> wanted;
    forEachTile(visibleWorldRect(z), z, kRequestMargin, [&](const TileId &tile, const QPointF &) {
        wanted.push_back(tile);
    });
    // The set serves the lookups below, while the vector keeps the order in which tiles are
    // requested.
    const std::set<TileId> wantedSet(wanted.begin(), wanted.end());

    for (auto it = _pending.begin(); it != _pending.end();) {
        if (wantedSet.count(it->first)) {
            ++it;
            continue;
        }
        // Copied out because erasing the entry destroys its own pointer.
        QPointer<QNetworkReply> reply = it->second.reply;
        it = _pending.erase(it);
        if (reply) {
            // abort emits finished at once; without the disconnect that would call back into this
            // class during the loop. The reply therefore has to be released here as well.
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
    }

    const qint64 now = _clock.elapsed();
    int started = 0;
    for (const TileId &tile : wanted) {
        if (_pending.count(tile) || _source->cached(tile))
            continue;
        if (auto failed = _failedAt.find(tile); failed != _failedAt.end()) {
            // A tile that failed at 10000 ms is skipped until 40000 ms; after that its record is
            // dropped and it is requested again.
            if (now - failed->second < kFailureRetryMs)
                continue;
            _failedAt.erase(failed);
        }
        // Starting a request looks in the disk cache; a screenful of them at once would hold up
        // a frame, so the rest wait for the next turn of the event loop.
        if (started == kRequestsPerTurn) {
            // The next run skips what is pending by then, so ten missing tiles start as 4, 4 and
            // 2.
            _requestTimer->start();
            return;
        }
        request(tile, false);
        ++started;
    }
}

void MapView::request(const TileId &tile, bool cacheOnly)
{
    QNetworkReply *reply = _source->fetch(tile, cacheOnly);
    // Ownership passes to the widget, so a reply still open at the end is deleted with it.
    reply->setParent(this);
    _pending[tile] = Pending{reply, cacheOnly};
    connect(reply, &QNetworkReply::finished, this, [this, tile, reply] { finished(tile, reply); });
}

void MapView::finished(const TileId &tile, QNetworkReply *reply)
{
    reply->deleteLater();
    const auto it = _pending.find(tile);
    // A reply whose entry was removed or replaced must not touch the tile's newer request.
    if (it == _pending.end() || it->second.reply != reply)
        return;
    const bool wasCacheOnly = it->second.cacheOnly;
    // Removed before the fallback below, which stores a new entry under the same tile.
    _pending.erase(it);
    if (reply->error() == QNetworkReply::OperationCanceledError)
        return;
    if (!_source->accept(tile, reply).isNull()) {
        update();
        emit tilesChanged();
        return;
    }
    // The server could not be reached or refused: a tile seen before may still be on disk.
    if (!wasCacheOnly) {
        // The second attempt is marked cache-only, so its failure ends the chain below instead of
        // asking again.
        request(tile, true);
        return;
    }
    _failedAt[tile] = _clock.elapsed();
    update();
    // Emitted after a failure too, because the tile is no longer pending.
    emit tilesChanged();
}

void MapView::abortAll()
{
    // Emptied before the aborts, so that `_pending` is not walked while replies end. The replies
    // remain children of the widget, which deletes them.
    auto pending = std::move(_pending);
    _pending.clear();
    for (auto &[tile, entry] : pending) {
        if (entry.reply) {
            entry.reply->disconnect(this);
            entry.reply->abort();
        }
    }
}

std::vector<TileId> MapView::pendingTiles() const
{
    std::vector<TileId> tiles;
    for (const auto &[tile, entry] : _pending)
        tiles.push_back(tile);
    std::sort(tiles.begin(), tiles.end());
    return tiles;
}

bool MapView::visibleTilesComplete() const
{
    const int z = tileZoom();
    bool complete = true;
    // No margin here, unlike in updateRequests, and a tile shown through a fallback does not count
    // as complete.
    forEachTile(visibleWorldRect(z), z, 0, [&](const TileId &tile, const QPointF &) {
        complete = complete && _source->cached(tile);
    });
    return complete;
}

// A missing tile borrows a scaled part of the nearest ancestor held in memory, so zooming shows the
// coarser picture until the sharper one arrives; zooming out borrows the four children.
bool MapView::drawFallback(QPainter &painter, const TileId &tile, const QRectF &target) const
{
    TileId ancestor = tile;
    for (int level = 1; level <= kFallbackLevels; ++level) {
        const auto parent = ancestor.parent();
        if (!parent)
            break;
        ancestor = *parent;
        if (const QImage *image = _source->cached(ancestor)) {
            // Two levels up, n is 4 and tile (5, 6) covers the ancestor's sixteenth at column 1,
            // row 2, since 5 % 4 = 1 and 6 % 4 = 2.
            const int n = 1 << level;
            const double part = double(kTileSize) / n;
            const QRectF source((tile.x % n) * part, (tile.y % n) * part, part, part);
            painter.drawImage(target, *image, source);
            return true;
        }
    }
    // The deepest level has no children to borrow from.
    if (tile.z >= kMaxZoom)
        return false;
    bool any = false;
    for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
            const TileId child{tile.z + 1, tile.x * 2 + dx, tile.y * 2 + dy};
            if (const QImage *image = _source->cached(child)) {
                const QSizeF half = target.size() / 2;
                painter.drawImage(QRectF(target.topLeft() + QPointF(dx * half.width(), dy * half.height()), half),
                                  *image);
                // One child is enough for success; quarters without an image keep the ground
                // colour.
                any = true;
            }
        }
    }
    return any;
}

void MapView::paintEvent(QPaintEvent *)
{
    const auto &theme = widgets::ThemeScope::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Offline or between tiles: a neutral ground in the theme's surface colours, faintly gridded.
    painter.fillRect(rect(), theme.scheme.surfaceContainerLow);

    const int z = tileZoom();
    const double scale = std::exp2(_zoom - z);
    const QRectF world = visibleWorldRect(z);
    QPen grid(theme.scheme.surfaceContainerHighest, 1);
    forEachTile(world, z, 0, [&](const TileId &tile, const QPointF &origin) {
        const QRectF target((origin - world.topLeft()) * scale, QSizeF(kTileSize, kTileSize) * scale);
        // Grown outwards to whole pixels so that no seams show between scaled tiles: 10.3 to 266.7
        // becomes 10 to 267.
        const QRectF snapped(std::floor(target.left()), std::floor(target.top()),
                             std::ceil(target.right()) - std::floor(target.left()),
                             std::ceil(target.bottom()) - std::floor(target.top()));
        if (const QImage *image = _source->cached(tile)) {
            painter.drawImage(snapped, *image);
        } else if (!drawFallback(painter, tile, snapped)) {
            painter.setPen(grid);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(target);
        }
    });

    // The test uses a picture's centre, so the margin keeps pictures up to 128 pixels wide from
    // vanishing while part of them is still in view.
    const QRectF bounds = QRectF(rect()).adjusted(-64, -64, 64, 64);
    for (const MarkerGroup &group : markerGroups()) {
        const QPointF at = worldToWidget(group.world0);
        if (!bounds.contains(at))
            continue;
        const QPixmap picture = group.members.size() > 1 ? groupPicture(int(group.members.size()))
                                                         : _markers[std::size_t(group.members.front())].picture;
        const QSizeF size = picture.deviceIndependentSize();
        painter.drawPixmap(at - QPointF(size.width() / 2, size.height() / 2), picture);
    }
    // The ring surrounds the marker's own position, even when the marker is drawn as part of a
    // group.
    if (_focusedMarker >= 0 && hasFocus()) {
        const QPointF at = worldToWidget(_markerWorld0[std::size_t(_focusedMarker)]);
        const qreal radius = markerRadius(_markers[std::size_t(_focusedMarker)]) + 4;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(theme.scheme.primary, 3));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(at, radius, radius);
    }
    paintAttribution(painter);
}

void MapView::paintAttribution(QPainter &painter)
{
    const auto &theme = widgets::ThemeScope::of(this);
    QFont font(theme.fontFamily);
    font.setPixelSize(11);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    // The extra 12 and 4 leave 6 pixels at each side of the text and 2 above and below.
    const QSizeF size(metrics.horizontalAdvance(_labels.attribution) + 12, metrics.height() + 4);
    const QRectF box(QPointF(width() - size.width(), height() - size.height()), size);
    QColor back = theme.scheme.surface;
    back.setAlphaF(0.8);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(back);
    painter.drawRoundedRect(box, 4, 4);
    painter.setPen(theme.scheme.onSurface);
    painter.drawText(box, Qt::AlignCenter, _labels.attribution);
}

void MapView::resizeEvent(QResizeEvent *)
{
    layoutControls();
    // A larger widget may uncover tiles that have not been requested.
    scheduleRequests();
}

// The zoom buttons sit in the top corner at the end of the reading direction.
void MapView::layoutControls()
{
    const QSize button = _zoomInButton->sizeHint();
    // Left to right, a button 40 pixels wide in an 800 pixel view starts at 800 - 12 - 40 = 748.
    const int x = layoutDirection() == Qt::RightToLeft ? kControlMargin : width() - kControlMargin - button.width();
    _zoomInButton->setGeometry(QRect(QPoint(x, kControlMargin), button));
    _zoomOutButton->setGeometry(QRect(QPoint(x, kControlMargin + button.height() + 8), button));
}

void MapView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // A press catches a gliding or zooming map, so the group looked up below stays where it was
    // pressed.
    stopMotion();
    _pressed = true;
    _dragging = false;
    _pressPosition = _lastPosition = event->position();
    _pressedGroup = groupAt(event->position());
    _velocity = {};
    _lastMoveAt = _clock.elapsed();
}

void MapView::mouseMoveEvent(QMouseEvent *event)
{
    if (!_pressed) {
        setCursor(groupAt(event->position()) >= 0 ? Qt::PointingHandCursor : Qt::OpenHandCursor);
        return;
    }
    const QPointF position = event->position();
    // A move of (2, 1) adds up to 3 and is still a click; (3, 1) adds up to 4 and starts a drag.
    if (!_dragging && (position - _pressPosition).manhattanLength() < kDragThreshold)
        return;
    if (!_dragging) {
        _dragging = true;
        // Once dragged, the press no longer counts as a click on a group.
        _pressedGroup = -1;
        setCursor(Qt::ClosedHandCursor);
    }
    const qint64 now = _clock.elapsed();
    const QPointF delta = position - _lastPosition;
    // At least 1 ms, so two events in the same millisecond do not divide by zero. From rest, 8
    // pixels in 16 ms are 500 pixels per second, of which the smoothing takes 400.
    const qreal dt = std::max<qint64>(1, now - _lastMoveAt) / 1000.0;
    // Smoothed so that the last jittery move does not decide the throw.
    _velocity = _velocity * 0.2 + (delta / dt) * 0.8;
    _lastMoveAt = now;
    _lastPosition = position;
    panBy(delta);
}

void MapView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !_pressed)
        return QWidget::mouseReleaseEvent(event);
    _pressed = false;
    setCursor(Qt::OpenHandCursor);
    if (_dragging) {
        _dragging = false;
        // A pause before letting go means no throw.
        if (_clock.elapsed() - _lastMoveAt < 80 && std::hypot(_velocity.x(), _velocity.y()) > kInertiaMinSpeed) {
            // Restarts the time measurement, so the first step covers just the time since release.
            _inertiaAt = _clock.elapsed();
            _inertiaTimer->start();
        }
        return;
    }
    const int pressed = std::exchange(_pressedGroup, -1);
    // A click counts when press and release hit the same group.
    if (pressed < 0 || groupAt(event->position()) != pressed)
        return;
    const MarkerGroup &group = markerGroups()[std::size_t(pressed)];
    if (group.members.size() == 1) {
        emit markerActivated(group.members.front());
        return;
    }
    // A group opens up by zooming in on it: two steps, so that its markers draw apart.
    zoomAbout(_zoom + 2, worldToWidget(group.world0));
}

void MapView::stepInertia()
{
    const qint64 now = _clock.elapsed();
    const qreal dt = std::max<qint64>(1, now - _inertiaAt);
    _inertiaAt = now;
    // The decay follows the measured time, so late timer ticks do not change the glide: 16 ms keep
    // about 95 %, taking 500 pixels per second to 476 and moving the map about 7.6 pixels.
    _velocity *= std::exp(-dt / kInertiaTimeConstantMs);
    if (std::hypot(_velocity.x(), _velocity.y()) < kInertiaMinSpeed) {
        _inertiaTimer->stop();
        return;
    }
    panBy(_velocity * (dt / 1000.0));
}

void MapView::stopMotion()
{
    _inertiaTimer->stop();
    _zoomAnimation->stop();
}

void MapView::wheelEvent(QWheelEvent *event)
{
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0)
        return;
    // Builds on the animation's target, so quick notches add up: during a zoom from 12 to 13 the
    // next one aims at 14.
    const double from = _zoomAnimation->state() == QAbstractAnimation::Running ? _zoomAnimation->endValue().toDouble()
                                                                                : _zoom;
    zoomAbout(std::round(from + steps), event->position());
    event->accept();
}

void MapView::keyPressEvent(QKeyEvent *event)
{
    const QPointF centre(width() / 2.0, height() / 2.0);
    switch (event->key()) {
    // panBy moves the picture, so the signs are opposite to the key: Left shifts the map right and
    // shows what lies to the left.
    case Qt::Key_Left: panBy({kKeyPanStep, 0}); break;
    case Qt::Key_Right: panBy({-kKeyPanStep, 0}); break;
    case Qt::Key_Up: panBy({0, kKeyPanStep}); break;
    case Qt::Key_Down: panBy({0, -kKeyPanStep}); break;
    case Qt::Key_Plus:
    case Qt::Key_Equal: zoomAbout(std::round(_zoom) + 1, centre); break;
    case Qt::Key_Minus: zoomAbout(std::round(_zoom) - 1, centre); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (_focusedMarker >= 0)
            emit markerActivated(_focusedMarker);
        break;
    default: return QWidget::keyPressEvent(event);
    }
    event->accept();
}

// Tab walks the markers in order (bringing each into view); past the last, focus leaves the map.
bool MapView::focusNextPrevChild(bool next)
{
    const int count = int(_markers.size());
    // With no marker focused, Tab starts at the first and Shift+Tab at the last. Of three markers,
    // going forward from index 2 gives 3, which is out of range and leaves the map.
    const int target = _focusedMarker < 0 ? (next ? 0 : count - 1) : _focusedMarker + (next ? 1 : -1);
    if (count == 0 || target < 0 || target >= count) {
        focusMarker(-1);
        return QWidget::focusNextPrevChild(next);
    }
    focusMarker(target);
    return true;
}

void MapView::focusOutEvent(QFocusEvent *event)
{
    // The focus ring depends on hasFocus, so it has to be repainted away.
    update();
    QWidget::focusOutEvent(event);
}

void MapView::focusMarker(int index)
{
    _focusedMarker = index;
    if (index >= 0) {
        const QPointF at = toWidget(_markers[std::size_t(index)].position);
        // A marker at least 48 pixels inside the view causes no movement; any other is brought to
        // the middle.
        if (!QRectF(rect()).adjusted(48, 48, -48, -48).contains(at))
            panBy(QPointF(width() / 2.0, height() / 2.0) - at);
        // Announces the change, since accessibleValue now returns this marker's name.
        widgets::notifyAccessibleValueChanged(this);
    }
    update();
}

QString MapView::accessibleValue() const
{
    return _focusedMarker >= 0 ? _markers[std::size_t(_focusedMarker)].accessibleName : QString();
}

} // namespace platform::map
