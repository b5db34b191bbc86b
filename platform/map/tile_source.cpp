/*
 * Builds tile URLs, starts their requests and turns finished replies into decoded images. The
 * caller drives the flow: look in `cached`, `fetch` on a miss, then hand the finished reply to
 * `accept`, whose insertion lets the next lookup succeed.
 */
#include "platform/map/tile_source.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace platform::map {

TileSource::TileSource(TileSourceOptions options, QObject *parent)
    : QObject(parent), _options(std::move(options)), _network(new QNetworkAccessManager(this))
{
    // Each insertion has the default cost of 1, so the limit counts tiles; it is held at 1 or
    // more.
    _memory.setMaxCost(std::max(1, _options.memoryTiles));
    if (!_options.cacheDirectory.isEmpty()) {
        _disk = new QNetworkDiskCache(this);
        _disk->setCacheDirectory(_options.cacheDirectory);
        _disk->setMaximumCacheSize(_options.diskCacheBytes);
        _network->setCache(_disk);
    }
    // Tile servers are plain HTTP(S) GETs; never follow a redirect to another host.
    _network->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

TileSource::~TileSource() = default;

QUrl TileSource::tileUrl(const TileId &tile) const
{
    QUrl url = _options.baseUrl;
    QString path = url.path();
    // A base path of `/tiles/` or `/tiles` gives the same `/tiles/3/4/2.png`, without an empty
    // segment.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/%1/%2/%3.png").arg(tile.z).arg(tile.x).arg(tile.y));
    return url;
}

// The cache owns the image: a later insertion may evict and delete it, so the pointer must not be
// kept.
const QImage *TileSource::cached(const TileId &tile) const { return _memory.object(tile); }

QNetworkReply *TileSource::fetch(const TileId &tile, bool cacheOnly)
{
    QNetworkRequest request(tileUrl(tile));
    request.setHeader(QNetworkRequest::UserAgentHeader, _options.userAgent);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         cacheOnly ? QNetworkRequest::AlwaysCache : QNetworkRequest::PreferNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, true);
    request.setTransferTimeout(15000);
    return _network->get(request);
}

QImage TileSource::accept(const TileId &tile, QNetworkReply *reply)
{
    QImage image;
    if (reply->error() != QNetworkReply::NoError)
        return image;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 means the reply carries no HTTP status; one that is present must be 2xx.
    if (status != 0 && (status < 200 || status > 299))
        return image;
    if (!image.loadFromData(reply->readAll()))
        return {};
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The cache takes ownership of the new object. Its pixels are shared with `image`, so the
    // returned copy outlives an eviction.
    _memory.insert(tile, new QImage(image));
    return image;
}

} // namespace platform::map
