/*
 * Turns a configured service address into a checked base URL, or throws std::invalid_argument. The
 * provider calls fromEnvironment, which picks the text, and the constructor trims it, tests it and
 * stores it without trailing slashes.
 */
#include "app/core/config/app_config.h"

#include <QHostAddress>

#include <stdexcept>

#ifndef NESTARA_DEFAULT_API_BASE_URL
#define NESTARA_DEFAULT_API_BASE_URL "http://127.0.0.1:8787/api/v1"
#endif

namespace nestara {

bool AppConfig::isLoopbackHost(const QString &host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // A host name that is not an IP literal gives a null address here; no DNS lookup is made, so
    // of the names only localhost passes.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

AppConfig::AppConfig(const QString &apiBaseUrl)
{
    QString text = apiBaseUrl.trimmed();
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        throw std::invalid_argument("service address is not a valid URL");
    const bool secure = url.scheme() == QLatin1String("https");
    const bool localPlain = url.scheme() == QLatin1String("http") && isLoopbackHost(url.host());
    if (!secure && !localPlain)
        throw std::invalid_argument("service address must use https (plain http only on a loopback host)");
    if (!url.path().endsWith(QLatin1String("/api/v1")))
        throw std::invalid_argument("service address must end in /api/v1");
    // ApiClient appends request paths to this text, so after "/api/v1?x=1" a path would land in
    // the query.
    if (url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty())
        throw std::invalid_argument("service address must not carry a query, fragment or credentials");
    _apiBaseUrl = text;
}

AppConfig AppConfig::fromEnvironment()
{
    const QString fromEnv = qEnvironmentVariable("NESTARA_API_BASE_URL");
    // A variable set to the empty string counts as unset.
    return AppConfig(fromEnv.isEmpty() ? QStringLiteral(NESTARA_DEFAULT_API_BASE_URL) : fromEnv);
}

const platform::state::Provider<AppConfig> appConfigProvider{
    "appConfig", [](platform::state::Ref &) { return AppConfig::fromEnvironment(); }};

} // namespace nestara
