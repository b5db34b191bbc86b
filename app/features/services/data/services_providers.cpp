/*
 * Picks the address of the map's tile server and builds the TileSource that uses it. The
 * provider's factory calls tileServerUrl, which checks the configured address with acceptable
 * before returning it.
 */
#include "app/features/services/data/services_providers.h"

#include "app/core/config/app_config.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#ifndef NESTARA_TILE_URL
#define NESTARA_TILE_URL "https://tile.openstreetmap.org"
#endif

namespace nestara {

namespace {
constexpr qint64 kTileDiskCacheBytes = 100LL * 1024 * 1024;

bool acceptable(const QUrl &url)
{
    // A URL can be valid without a host, so the host is checked separately.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    return url.scheme() == QLatin1String("https")
        || (url.scheme() == QLatin1String("http") && AppConfig::isLoopbackHost(url.host()));
}
} // namespace

QUrl tileServerUrl()
{
    // An unset and an empty variable both come back empty and select the build setting. A refused
    // environment value goes straight to the default server, not back to the build setting.
    const QByteArray fromEnvironment = qgetenv("NESTARA_TILE_URL");
    const QUrl configured(fromEnvironment.isEmpty() ? QStringLiteral(NESTARA_TILE_URL) : QString::fromUtf8(fromEnvironment));
    return acceptable(configured) ? configured : QUrl(QStringLiteral("https://tile.openstreetmap.org"));
}

const platform::state::Provider<std::shared_ptr<platform::map::TileSource>> tileSourceProvider(
    "tileSourceProvider", [](platform::state::Ref &) {
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        const QString version = QCoreApplication::applicationVersion();
        // An empty cache location is passed on as an empty path, because joining it with "tiles"
        // would point into the working directory.
        platform::map::TileSourceOptions options{
            tileServerUrl(),
            QStringLiteral("Nestara/%1 (desktop; Qt %2)").arg(version.isEmpty() ? QStringLiteral("dev") : version,
                                                                 QString::fromLatin1(qVersion())).toUtf8(),
            cache.isEmpty() ? QString() : QDir(cache).filePath(QStringLiteral("tiles")),
            kTileDiskCacheBytes,
        };
        return std::make_shared<platform::map::TileSource>(std::move(options));
    });

} // namespace nestara
