// The tile map against a local tile server: which tiles it asks for and how, the disk cache, the
// cancelling of tiles that left the view, zoom fallbacks, offline drawing and the ways to move it.

#include "platform/map/map_view.h"
#include "platform/widgets/theme_scope.h"
#include "test_map_tile_server.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>
#include <set>

using namespace platform::map;
using platform::map::test::TileServer;

namespace {

constexpr GeoPoint kTehran{35.6892, 51.3890};
constexpr GeoPoint kMashhad{36.2605, 59.6168};
const QByteArray kUserAgent = "NestaraTest/9.9 (map test)";
// Compared exactly with pixels on screen, so it is opaque and is read at the middle of a marker,
// away from the smoothed edge.
const QColor kMarkerColor(200, 20, 60);

// The view works with a plain pointer to this source, so the tests declare the source before the
// view, which makes it outlive the view.
std::unique_ptr<TileSource> makeSource(const QString &baseUrl, const QString &cacheDir)
{
    return std::make_unique<TileSource>(TileSourceOptions{QUrl(baseUrl), kUserAgent, cacheDir});
}

MapMarker marker(const GeoPoint &at, const QString &name)
{
    QPixmap picture(40, 40);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kMarkerColor);
    painter.drawEllipse(QRectF(0, 0, 40, 40));
    return MapMarker{at, picture, name};
}

// The expected tile numbers and pixel positions in the tests rest on this window size and zoom
// level. The camera is set before the window is shown, so the first paint already asks for tiles
// at the right place.
std::unique_ptr<MapView> openView(TileSource &source, const GeoPoint &at = kTehran)
{
    auto view = std::make_unique<MapView>(&source);
    view->resize(800, 600);
    view->setCamera(at, 12);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        qWarning("map window not exposed");
    return view;
}

// grab() paints the widget afresh, so the colour is that of the current state and not of an
// earlier frame.
QColor pixel(QWidget &widget, QPoint at)
{
    return widget.grab().toImage().pixelColor(at);
}

// Builds the event by hand so that a move can carry the held button. sendEvent() delivers before
// it returns, so the view has handled the event when the next line runs.
void sendMouse(QWidget *widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

class TestMapView : public QObject {
    Q_OBJECT

private slots:
    void asksForVisibleTilesPlusMarginWithUserAgent();
    void secondOpenIsServedFromDiskWithoutRequests();
    void seenTilesShowWhenServerIsGone();
    void tilesThatScrolledAwayAreCancelled();
    void zoomingScalesParentUntilChildArrives();
    void offlineDrawsBackgroundAndTappableMarkers();
    void keyboardMovesCamera_data();
    void keyboardMovesCamera();
    void wheelZoomKeepsPointUnderPointer();
    void dragPansAndThrowKeepsMoving();
    void tabWalksMarkersAndEnterActivates();
    void markersWithinTheDistanceGroup_data();
    void markersWithinTheDistanceGroup();
    void aPressedGroupZoomsInUntilItsMarkersStandApart();
};

void TestMapView::asksForVisibleTilesPlusMarginWithUserAgent()
{
    TileServer server;
    QVERIFY(server.start());
    QTemporaryDir cache;
    auto source = makeSource(server.baseUrl(), cache.path());
    auto view = openView(*source);
    QTRY_VERIFY(view->visibleTilesComplete());
    // The visible tiles may be complete while the margin is still loading; the paths are compared
    // only after both have arrived.
    QTRY_VERIFY(view->pendingTiles().empty());

    // Tehran at zoom 12 is at tile (2632.69, 1612.80); an 800x600 window spans columns
    // 2631..2634 and rows 1611..1613, and one more tile on every side is asked for.
    std::set<QString> expected;
    // Half the window is 1.56 tiles wide and 1.17 tiles high, so the view reaches from 2631.13 to
    // 2634.25 and from 1611.63 to 1613.97. With the margin that makes six columns and five rows,
    // 30 tiles.
    for (int x = 2630; x <= 2635; ++x)
        for (int y = 1610; y <= 1614; ++y)
            expected.insert(QStringLiteral("/12/%1/%2.png").arg(x).arg(y));
    const QStringList paths = server.paths();
    QCOMPARE(std::set<QString>(paths.begin(), paths.end()), expected);
    QCOMPARE(paths.size(), int(expected.size())); // each tile once
    for (const auto &request : server.requests())
        QCOMPARE(request.header("user-agent"), kUserAgent);
}

void TestMapView::secondOpenIsServedFromDiskWithoutRequests()
{
    TileServer server;
    QVERIFY(server.start());
    QTemporaryDir cache;
    {
        // The block destroys the first view and its source before the second ones are made, so
        // nothing but the cache directory is shared between the two visits.
        auto source = makeSource(server.baseUrl(), cache.path());
        auto view = openView(*source);
        QTRY_VERIFY(view->pendingTiles().empty() && view->visibleTilesComplete());
    }
    const int before = int(server.requests().size());
    // A new source has an empty memory cache: only the disk can answer.
    auto source = makeSource(server.baseUrl(), cache.path());
    auto view = openView(*source);
    QTRY_VERIFY(view->pendingTiles().empty() && view->visibleTilesComplete());
    // The server keeps its default max-age of an hour, so the stored tiles are still fresh and not
    // one request may be added.
    QCOMPARE(int(server.requests().size()), before);
}

void TestMapView::seenTilesShowWhenServerIsGone()
{
    TileServer server;
    server.setMaxAge(0); // stale at once: a later visit must ask the server first
    QVERIFY(server.start());
    QTemporaryDir cache;
    {
        auto source = makeSource(server.baseUrl(), cache.path());
        auto view = openView(*source);
        QTRY_VERIFY(view->pendingTiles().empty() && view->visibleTilesComplete());
    }
    // The server remembers its port, so baseUrl() below still gives the same address, where now
    // nobody answers.
    server.stop();
    auto source = makeSource(server.baseUrl(), cache.path());
    auto view = openView(*source);
    // Nothing pending means here that the requests have ended without an answer; the tiles drawn
    // after that come from the disk although they are stale.
    QTRY_VERIFY(view->pendingTiles().empty());
    QVERIFY(view->visibleTilesComplete());
    // The point (200, 200) lies 200 px left of and 100 px above the centre, at tile (2631.91,
    // 1612.41).
    QCOMPARE(pixel(*view, {200, 200}).rgb(), TileServer::colorOf(QStringLiteral("/12/2631/1612.png")).rgb());
}

void TestMapView::tilesThatScrolledAwayAreCancelled()
{
    TileServer server;
    QVERIFY(server.start());
    // Set before the view opens, so not one tile is answered and the full set stays pending.
    server.setHold(true);
    QTemporaryDir cache;
    auto source = makeSource(server.baseUrl(), cache.path());
    auto view = openView(*source);
    // Six columns by five rows, the same area as in the first test.
    QTRY_COMPARE(int(view->pendingTiles().size()), 30);
    // One request is enough: it shows that a connection is in use before the camera jumps, without
    // assuming how many tiles are fetched at a time.
    QVERIFY(server.waitForRequests(1));

    view->setCamera(kMashhad, 12);
    QTest::qWait(16); // one frame: the view asks for its tiles as it paints
    // At zoom 12 Tehran is in column 2632 and Mashhad in column 2726, so 2650 separates the old
    // place from the new one.
    for (const TileId &tile : view->pendingTiles())
        QVERIFY2(tile.x > 2650, "a tile around the old centre is still requested");
    // The aborted connections are free again, so requests for the new place reach the server.
    QTRY_VERIFY(std::any_of(server.requests().begin(), server.requests().end(), [](const auto &request) {
        // The path starts with a slash, so section 0 is empty, section 1 is the zoom and section 2
        // the column: 2726 in a path that begins with /12/2726/.
        return request.path.section('/', 2, 2).toInt() > 2650;
    }));
    server.setHold(false);
    QTRY_VERIFY(view->visibleTilesComplete());
    // This was the tile under the old centre, which the way to the new place does not ask for
    // again.
    QCOMPARE(source->cached(TileId{12, 2632, 1612}), nullptr); // the cancelled reply never landed
}

void TestMapView::zoomingScalesParentUntilChildArrives()
{
    TileServer server;
    QVERIFY(server.start());
    QTemporaryDir cache;
    auto source = makeSource(server.baseUrl(), cache.path());
    auto view = openView(*source);
    QTRY_VERIFY(view->pendingTiles().empty() && view->visibleTilesComplete());

    // The hold starts only after zoom 12 is complete, so the parent tiles are there and the
    // children cannot arrive yet.
    server.setHold(true);
    view->zoomAbout(13, QPointF(400, 300), false);
    QCOMPARE(view->tileZoom(), 13);
    QTRY_VERIFY(!view->pendingTiles().empty());
    // The centre is in tile (2632, 1612) at zoom 12, and that tile's colour has to show while its
    // children are held back.
    QCOMPARE(pixel(*view, {400, 300}).rgb(), TileServer::colorOf(QStringLiteral("/12/2632/1612.png")).rgb());

    server.setHold(false);
    QTRY_VERIFY(view->visibleTilesComplete());
    // One level deeper the numbers double: (2632.69, 1612.80) becomes (5265.38, 3225.60), which is
    // tile (5265, 3225).
    QCOMPARE(pixel(*view, {400, 300}).rgb(), TileServer::colorOf(QStringLiteral("/13/5265/3225.png")).rgb());
}

void TestMapView::offlineDrawsBackgroundAndTappableMarkers()
{
    TileServer server;
    QVERIFY(server.start());
    // Starting and stopping gives a port that was just free, so connections to it fail and the
    // pending list can run empty.
    server.stop(); // nothing listens on the port any more
    QTemporaryDir cache;
    auto source = makeSource(server.baseUrl(), cache.path());
    auto view = openView(*source);
    view->setMarkers({marker(kTehran, QStringLiteral("one")), marker({35.75, 51.45}, QStringLiteral("two"))});
    QSignalSpy activated(view.get(), &MapView::markerActivated);
    QTRY_VERIFY(view->pendingTiles().empty());

    // The expected colour is read from the theme the view itself stands in, so the test does not
    // depend on a fixed palette.
    const QColor ground = platform::widgets::ThemeScope::of(view.get()).scheme.surfaceContainerLow;
    QCOMPARE(pixel(*view, {150, 500}).rgb(), ground.rgb());
    const QPoint second = view->toWidget({35.75, 51.45}).toPoint();
    QCOMPARE(pixel(*view, second).rgb(), kMarkerColor.rgb());

    QTest::mouseClick(view.get(), Qt::LeftButton, {}, second);
    QCOMPARE(activated.size(), 1);
    // The signal carries the marker's index in the list given to setMarkers(), so the second
    // marker is 1. Taking the entry out leaves the spy empty for the next check.
    QCOMPARE(activated.takeFirst().at(0).toInt(), 1);
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, {150, 500}); // not on a marker
    QCOMPARE(activated.size(), 0);
}

// The signs say which way the centre must move: 1 is north or east, -1 is south or west, and 0
// means that it must not move. The zoom keys keep the centre.
void TestMapView::keyboardMovesCamera_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("latSign");
    QTest::addColumn<int>("lngSign");
    QTest::addColumn<double>("zoom");
    QTest::newRow("right shows the east") << int(Qt::Key_Right) << 0 << 1 << 12.0;
    QTest::newRow("left shows the west") << int(Qt::Key_Left) << 0 << -1 << 12.0;
    QTest::newRow("up shows the north") << int(Qt::Key_Up) << 1 << 0 << 12.0;
    QTest::newRow("down shows the south") << int(Qt::Key_Down) << -1 << 0 << 12.0;
    QTest::newRow("plus zooms in") << int(Qt::Key_Plus) << 0 << 0 << 13.0;
    QTest::newRow("minus zooms out") << int(Qt::Key_Minus) << 0 << 0 << 11.0;
}

void TestMapView::keyboardMovesCamera()
{
    QFETCH(int, key);
    QFETCH(int, latSign);
    QFETCH(int, lngSign);
    QFETCH(double, zoom);
    // This test looks at the camera alone, so no tile server is started for it.
    TileSource source({QUrl(QStringLiteral("http://127.0.0.1:9")), kUserAgent, {}});
    auto view = openView(source);
    const GeoPoint before = view->center();
    QTest::keyClick(view.get(), Qt::Key(key));
    // A zoom key may take some frames to reach its level. For the arrows the zoom matches at once,
    // so their centre is compared right after the key press.
    QTRY_COMPARE(view->zoom(), zoom);
    // Differences below a billionth of a degree count as none, so rounding in the projection is
    // not taken for a move.
    auto sign = [](double d) { return std::abs(d) < 1e-9 ? 0 : (d > 0 ? 1 : -1); };
    QCOMPARE(sign(view->center().lat - before.lat), latSign);
    QCOMPARE(sign(view->center().lng - before.lng), lngSign);
}

void TestMapView::wheelZoomKeepsPointUnderPointer()
{
    TileSource source({QUrl(QStringLiteral("http://127.0.0.1:9")), kUserAgent, {}});
    auto view = openView(source);
    // Well away from the centre at (400, 300), so a zoom about the centre would shift this point
    // and fail the test.
    const QPointF pointer(120, 90);
    const GeoPoint under = view->toGeo(pointer);
    // An angle of 120 is one notch of an ordinary mouse wheel, and one notch is expected to zoom
    // in by one level.
    QWheelEvent wheel(pointer, view->mapToGlobal(pointer), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view.get(), &wheel);
    QTRY_COMPARE(view->zoom(), 13.0);
    const GeoPoint after = view->toGeo(pointer);
    // A pixel at zoom 13 is about 0.00017 degrees of longitude wide, so the tolerance is far below
    // one pixel.
    QVERIFY(std::abs(after.lat - under.lat) < 1e-6);
    QVERIFY(std::abs(after.lng - under.lng) < 1e-6);
}

void TestMapView::dragPansAndThrowKeepsMoving()
{
    TileSource source({QUrl(QStringLiteral("http://127.0.0.1:9")), kUserAgent, {}});
    auto view = openView(source);
    const GeoPoint start = view->center();
    sendMouse(view.get(), QEvent::MouseButtonPress, {400, 300}, Qt::LeftButton);
    // Ten moves of 20 px take the pointer from x 400 to 200, where the button is released. Several
    // moves are sent, not one jump, so the drag has a course that the throw can go on from.
    for (int step = 1; step <= 10; ++step)
        sendMouse(view.get(), QEvent::MouseMove, {400.0 - step * 20, 300}, Qt::LeftButton);
    sendMouse(view.get(), QEvent::MouseButtonRelease, {200, 300}, Qt::NoButton);
    const GeoPoint released = view->center();
    QVERIFY(released.lng > start.lng); // dragged left: the view moved east
    // The throw carries the map on after the pointer let go, and then comes to rest.
    QTRY_VERIFY(view->center().lng > released.lng);
    GeoPoint resting;
    // Each try stores the centre, waits 100 ms and compares again; the map counts as resting once
    // a whole wait passes without movement.
    QTRY_VERIFY_WITH_TIMEOUT((resting = view->center(), QTest::qWait(100), view->center() == resting), 5000);
}

void TestMapView::tabWalksMarkersAndEnterActivates()
{
    TileSource source({QUrl(QStringLiteral("http://127.0.0.1:9")), kUserAgent, {}});
    auto view = openView(source);
    view->setMarkers({marker(kTehran, QStringLiteral("one")), marker({35.75, 51.45}, QStringLiteral("two"))});
    // The view needs the focus before the first Tab, which then goes to the first marker and not
    // to another widget.
    view->setFocus();
    QSignalSpy activated(view.get(), &MapView::markerActivated);
    QTest::keyClick(view.get(), Qt::Key_Tab);
    // The accessible value names the marker that Tab has reached, which shows the selection
    // without looking at pixels.
    QCOMPARE(view->accessibleValue(), QStringLiteral("one"));
    QTest::keyClick(view.get(), Qt::Key_Tab);
    QCOMPARE(view->accessibleValue(), QStringLiteral("two"));
    QTest::keyClick(view.get(), Qt::Key_Return);
    QCOMPARE(activated.size(), 1);
    // Enter activates the marker reached last, by its index and not by its name.
    QCOMPARE(activated.first().at(0).toInt(), 1);
}

// Two markers `apart` pixels from each other at zoom 12 (east-west), and a third far away.
void TestMapView::markersWithinTheDistanceGroup_data()
{
    QTest::addColumn<double>("apart");
    QTest::addColumn<QList<int>>("sizes");
    // The sizes are listed in the order of the groups: the near pair first, then the marker far
    // away. The rows with 39 and 41 px lie on both sides of the distance of 40.
    QTest::newRow("piled") << 0.0 << QList<int>{2, 1};
    QTest::newRow("within 40 px") << 39.0 << QList<int>{2, 1};
    QTest::newRow("just apart") << 41.0 << QList<int>{1, 1, 1};
}

void TestMapView::markersWithinTheDistanceGroup()
{
    QFETCH(double, apart);
    QFETCH(QList<int>, sizes);
    // Positions are given in pixels at zoom 0, and each level doubles them. Twelve levels make a
    // factor of 4096, so 39 px at zoom 12 are about 0.0095 here.
    const double scale = std::exp2(12.0);
    const QPointF here = projectToPixels(kTehran, 0);
    const std::vector<QPointF> world0{here, here + QPointF(apart / scale, 0), here + QPointF(500 / scale, 0)};
    QList<int> got;
    for (const MarkerGroup &group : groupMarkers(world0, 12, 40))
        got << int(group.members.size());
    QCOMPARE(got, sizes);
    // Without a distance every marker stands alone.
    QCOMPARE(groupMarkers(world0, 12, 0).size(), std::size_t(3));
    // The group stands at its members' mean.
    const MarkerGroup first = groupMarkers(world0, 12, 40).front();
    // In the row with 41 px the first group has one member, so there is no mean to check.
    if (first.members.size() == 2)
        QCOMPARE(first.world0, (world0[0] + world0[1]) / 2);
}

void TestMapView::aPressedGroupZoomsInUntilItsMarkersStandApart()
{
    TileServer server;
    QVERIFY(server.start());
    server.stop();
    QTemporaryDir cache;
    auto source = makeSource(server.baseUrl(), cache.path());
    auto view = openView(*source);
    // 20 px apart at zoom 12: one group, drawn with the picture its count asks for.
    const GeoPoint near = view->toGeo(view->toWidget(kTehran) + QPointF(20, 0));
    view->setMarkers({marker(kTehran, QStringLiteral("one")), marker(near, QStringLiteral("two"))});
    QList<int> counts;
    // Called with the number of markers in a group to get its picture. The counts are recorded to
    // show what was asked for, and blue differs from the marker colour, so a pixel tells a group
    // from a marker.
    view->setMarkerGrouping(40, [&counts](int count, qreal) {
        counts << count;
        QPixmap picture(44, 44);
        picture.fill(Qt::blue);
        return picture;
    });
    QSignalSpy activated(view.get(), &MapView::markerActivated);
    QCOMPARE(view->markerGroups().size(), std::size_t(1));
    // The group stands at the mean of its two markers, 10 px to the right of the first.
    const QPoint group = (view->toWidget(kTehran) + QPointF(10, 0)).toPoint();
    QCOMPARE(pixel(*view, group).rgb(), QColor(Qt::blue).rgb());
    // Exactly one call so far, although the view has been painted: the picture is asked for once
    // for this group and then reused.
    QCOMPARE(counts, QList<int>{2});
    QCOMPARE(view->markerAt(group), -1); // a group is no one marker

    QTest::mouseClick(view.get(), Qt::LeftButton, {}, group);
    // Pressing a group moves the camera and must not report any of its markers as activated.
    QCOMPARE(activated.size(), 0);
    // 20 px at zoom 12 become 40 px at zoom 13 and 80 px at zoom 14, where the two stand clearly
    // apart.
    QTRY_COMPARE(view->zoom(), 14.0);
    QCOMPARE(view->markerGroups().size(), std::size_t(2)); // 80 px apart now
    // Computed again after the zoom, because the marker's place in the window has changed with the
    // camera.
    const QPoint second = view->toWidget(near).toPoint();
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, second);
    QCOMPARE(activated.size(), 1);
    QCOMPARE(activated.takeFirst().at(0).toInt(), 1);
}

QTEST_MAIN(TestMapView)
#include "test_map_view.moc"
