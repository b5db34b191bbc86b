#include "tools/snap/location_mode.h"

#include "tools/snap/render_options.h"

#include <QTextStream>
#include <QUrl>

namespace nestara::snap {

namespace {

const QString kLocation = QStringLiteral("location");
const QString kToken = QStringLiteral("token");

int run(const QCommandLineParser &parser)
{
    QTextStream err(stderr);
    const ParsedRenderOptions parsed = parseRenderOptions(parser);
    if (!parsed.options) {
        err << "nestara-snap: " << parsed.error << "\n";
        return kExitUsage;
    }
    const QString location = parser.isSet(kLocation) ? parser.value(kLocation) : QStringLiteral("/home");
    const QUrl url(location, QUrl::StrictMode);
    if (!url.isValid() || !url.isRelative() || !location.startsWith(QLatin1Char('/'))) {
        err << "nestara-snap: --location must be an application path such as /home or /services?category=health\n";
        return kExitUsage;
    }
    err << "nestara-snap: rendering a location is not available yet; --gallery and --theme-json are\n";
    return kExitFailed;
}

} // namespace

SnapMode locationMode()
{
    const QCommandLineOption trigger(kLocation, QStringLiteral("Render this location of the application (default /home)."),
                                     QStringLiteral("PATH"));
    const QCommandLineOption token(kToken, QStringLiteral("Start signed in with this bearer token."), QStringLiteral("TEXT"));
    return {trigger, {token}, true, run};
}

} // namespace nestara::snap
