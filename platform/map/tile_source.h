#pragma once

// Where map tiles come from: one XYZ tile server reached through Qt Network, with a memory cache of
// decoded tiles and a bounded disk cache that honours the server's expiry headers. One source may
// serve several map views; each view owns and cancels its own requests.

#include "platform/map/web_mercator.h"

#include <QByteArray>
#include <QCache>
#include <QImage>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkDiskCache;
class QNetworkReply;

namespace platform::map {

struct TileSourceOptions {
    QUrl baseUrl;            // tiles are at {baseUrl}/{z}/{x}/{y}.png
    QByteArray userAgent;    // tile servers ask every client to name itself
    QString cacheDirectory;  // empty: no disk cache
    qint64 diskCacheBytes = 64 * 1024 * 1024;
    int memoryTiles = 384;   // decoded tiles kept in memory
};

class TileSource : public QObject {
    Q_OBJECT
public:
    explicit TileSource(TileSourceOptions options, QObject *parent = nullptr);
    ~TileSource() override;

    const TileSourceOptions &options() const { return _options; }
    QUrl tileUrl(const TileId &tile) const;

    // A decoded tile held in memory, or nullptr.
    const QImage *cached(const TileId &tile) const;

    // Starts a request; the caller owns the reply (delete it or abort it). With `cacheOnly` the
    // disk cache answers even for an expired tile and the network is not asked: used when the
    // server cannot be reached, so tiles seen before still show.
    QNetworkReply *fetch(const TileId &tile, bool cacheOnly = false);

    // Decodes a finished reply's body into the memory cache. Null image when it is not a picture.
    QImage accept(const TileId &tile, QNetworkReply *reply);

private:
    TileSourceOptions _options;
    QNetworkAccessManager *_network;
    QNetworkDiskCache *_disk = nullptr;
    mutable QCache<TileId, QImage> _memory;
};

} // namespace platform::map

// QCache needs qHash.
inline size_t qHash(const platform::map::TileId &tile, size_t seed = 0) noexcept
{
    return std::hash<platform::map::TileId>{}(tile) ^ seed;
}
