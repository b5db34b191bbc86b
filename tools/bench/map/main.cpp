// Map benchmark. Prints:
//  - frames per second while panning a 1280x720 map with 500 markers over loaded tiles;
//  - milliseconds from a city change until every visible tile is drawn from the disk cache
//    (a fresh tile source, so the memory cache is cold and the network is never asked).
// `--serve PORT` instead runs the local tile server (generated tiles) until interrupted.

#include "platform/map/map_view.h"
#include "test_map_tile_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

using namespace platform::map;

namespace {

constexpr GeoPoint kTehran{35.6892, 51.3890};
constexpr GeoPoint kMashhad{36.2605, 59.6168};

std::vector<MapMarker> randomMarkers(int count)
{
    QPixmap picture(56, 56);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(15, 118, 110));
        painter.setPen(QPen(Qt::white, 3));
        painter.drawEllipse(QRectF(8, 8, 40, 40));
    }
    QRandomGenerator random(42);
    std::vector<MapMarker> markers;
    for (int i = 0; i < count; ++i)
        markers.push_back({{kTehran.lat + (random.generateDouble() - 0.5) * 0.3,
                            kTehran.lng + (random.generateDouble() - 0.5) * 0.4},
                           picture, QStringLiteral("marker %1").arg(i), 20});
    return markers;
}

bool waitComplete(MapView &view, int timeoutMs)
{
    return QTest::qWaitFor([&] { return view.visibleTilesComplete() && view.pendingTiles().empty(); }, timeoutMs);
}

int serve(quint16 port)
{
    test::TileServer server;
    server.setDecorated(true);
    if (!server.start(port)) {
        std::fprintf(stderr, "cannot listen on port %u\n", unsigned(port));
        return 1;
    }
    std::printf("serving tiles at %s\n", qPrintable(server.baseUrl()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--serve"))
        return serve(quint16(args[2].toUInt()));

    test::TileServer server;
    if (!server.start())
        return 1;
    QTemporaryDir cache;
    const TileSourceOptions options{QUrl(server.baseUrl()), "NestaraBench/1", cache.path()};

    // Fill the disk cache for both cities, then take the server away.
    {
        TileSource warm(options);
        MapView view(&warm);
        view.resize(1280, 720);
        view.show();
        for (const GeoPoint &city : {kTehran, kMashhad}) {
            view.setCamera(city, 12);
            if (!waitComplete(view, 20000))
                return std::fprintf(stderr, "tiles did not load\n"), 1;
        }
    }
    server.stop();

    TileSource source(options);
    MapView view(&source);
    view.resize(1280, 720);
    view.setMarkers(randomMarkers(500));
    view.setCamera(kTehran, 12);
    view.show();
    waitComplete(view, 20000);

    constexpr int kFrames = 300;
    QElapsedTimer timer;
    timer.start();
    for (int frame = 0; frame < kFrames; ++frame) {
        view.panBy(QPointF(frame % 120 < 60 ? 6 : -6, frame % 80 < 40 ? 3 : -3));
        view.repaint();
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("pan with 500 markers: %.1f frames per second (%d frames, 1280x720)\n", kFrames / seconds, kFrames);

    TileSource cold(options);
    MapView other(&cold);
    other.resize(1280, 720);
    other.setCamera(kTehran, 12);
    other.show();
    waitComplete(other, 20000);
    timer.restart();
    other.setCamera(kMashhad, 12);
    const bool complete = waitComplete(other, 20000);
    other.repaint();
    std::printf("city change to all visible tiles from disk: %.1f ms%s\n", timer.nsecsElapsed() / 1e6,
                complete ? "" : " (incomplete)");
    return complete ? 0 : 1;
}
