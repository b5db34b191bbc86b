#include "tools/snap/location_mode.h"

#include "app/core/theme/theme_controller.h"
#include "app/core/network/api_providers.h"
#include "app/core/router/app_router.h"
#include "app/core/storage/token_storage.h"
#include "app/core/theme/app_palette.h"
#include "app/shared/widgets/decor.h"
#include "app/startup.h"
#include "tools/snap/render_options.h"

#include "platform/widgets/text_field.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <algorithm>

namespace nestara::snap {

namespace {

const QString kLocation = QStringLiteral("location");
const QString kToken = QStringLiteral("token");
const QString kClick = QStringLiteral("click");
const QString kType = QStringLiteral("type");
constexpr int kMinimumSettleMs = 1300; // the longest entrance is 420 + 10 × 70 ms
constexpr int kRequestTimeoutMs = 20000;
constexpr char kOfflineTiles[] = "http://127.0.0.1:9"; // the discard port: refused at once

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QCoro::Task<> start(StartOptions options, std::unique_ptr<AppRoot> &app, bool &done, QString &error)
{
    try {
        app = co_await startApp(std::move(options));
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    done = true;
}

// The bearer token to start signed in with. A value on the command line is visible to every local
// user through the process list, so it comes from NESTARA_TOKEN or standard input (--token -);
// --token TEXT still works but warns.
std::optional<QString> tokenFrom(const QCommandLineParser &parser, QTextStream &err)
{
    if (parser.isSet(kToken)) {
        const QString value = parser.value(kToken);
        if (value == QStringLiteral("-"))
            return QTextStream(stdin).readLine().trimmed();
        err << "nestara-snap: warning: --token TEXT shows the token to every local user; use NESTARA_TOKEN or --token -\n";
        return value;
    }
    if (qEnvironmentVariableIsSet("NESTARA_TOKEN"))
        return qEnvironmentVariable("NESTARA_TOKEN");
    return std::nullopt;
}

// The shown child of `root` of this type and object name, or nullptr.
template <typename T>
T *visibleChild(const QWidget *root, const QString &name)
{
    const auto children = root->findChildren<T *>(name);
    const auto shown = std::find_if(children.begin(), children.end(), [](const T *child) { return child->isVisible(); });
    return shown != children.end() ? *shown : nullptr;
}

bool entrancesRunning(const QWidget *root)
{
    const auto entrances = root->findChildren<FadeSlideIn *>();
    return std::any_of(entrances.begin(), entrances.end(),
                       [](const FadeSlideIn *f) { return f->isVisibleTo(f->window()) && (!f->hasStarted() || f->isRunning()); });
}

int run(const QCommandLineParser &parser)
{
    QTextStream err(stderr);
    const ParsedRenderOptions parsed = parseRenderOptions(parser);
    if (!parsed.options) {
        err << "nestara-snap: " << parsed.error << "\n";
        return kExitUsage;
    }
    const RenderOptions &options = *parsed.options;
    const QString location = parser.isSet(kLocation) ? parser.value(kLocation) : QStringLiteral("/home");
    const QUrl url(location, QUrl::StrictMode);
    if (!url.isValid() || !url.isRelative() || !location.startsWith(QLatin1Char('/'))) {
        err << "nestara-snap: --location must be an application path such as /home or /services?category=health\n";
        return kExitUsage;
    }
    if (options.themeId != QStringLiteral("auto") && !paletteById(options.themeId)) {
        err << "nestara-snap: unknown palette " << options.themeId << "\n";
        return kExitUsage;
    }

    // A throwaway preferences file, never the user's, holding the palette and the token.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        err << "nestara-snap: cannot create a temporary folder\n";
        return kExitFailed;
    }
    const QString preferences = dir.filePath(QStringLiteral("prefs/preferences.ini"));
    {
        QSettings settings(preferences, QSettings::IniFormat);
        settings.setValue(kThemeIdKey, options.themeId);
        if (const auto token = tokenFrom(parser, err); token && !token->isEmpty())
            settings.setValue(kAccessTokenKey, *token);
    }
    qputenv("NESTARA_SYSTEM_DARK", options.systemDark ? "1" : "0");
    // Pictures never depend on the internet: without a tile server of the caller's choosing (the
    // local one of nestara-bench-map --serve) the map shows its neutral offline ground.
    if (!qEnvironmentVariableIsSet("NESTARA_TILE_URL"))
        qputenv("NESTARA_TILE_URL", kOfflineTiles);
    configureApplication(*qApp);

    std::unique_ptr<AppRoot> app;
    bool done = false;
    QString error;
    start({.preferencesPath = preferences,
           .useCredentialStore = false,
           .replyCachePath = dir.filePath(QStringLiteral("cache/replies"))},
          app, done, error);
    while (!done)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (!app) {
        err << "nestara-snap: the application could not start: " << error << "\n";
        return kExitFailed;
    }
    QWidget *root = app->rootWidget();
    root->resize(options.size);
    // A picture shows nothing under the pointer: on a real display it is put where the window is not.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        QCursor::setPos(screen->geometry().bottomRight());
    root->show();
    app->container().read(routerProvider)->go(location);

    // Settle: entrances finished and no request in flight.
    const auto client = app->container().read(apiClientProvider);
    const auto settle = [&] {
        QElapsedTimer clock;
        clock.start();
        wait(kMinimumSettleMs);
        while ((client->requestsInFlight() > 0 || entrancesRunning(root)) && clock.elapsed() < kRequestTimeoutMs)
            wait(50);
    };
    settle();
    // Text a person would type before pressing the button: "NAME=TEXT" for a visible field.
    for (const QString &typed : parser.values(kType)) {
        const qsizetype equals = typed.indexOf(QLatin1Char('='));
        auto *field = equals > 0 ? visibleChild<platform::widgets::TextField>(root, typed.left(equals)) : nullptr;
        if (!field) {
            err << "nestara-snap: no visible field for --type " << typed << "\n";
            return kExitFailed;
        }
        field->setText(typed.mid(equals + 1));
    }
    // A screen reached by a button (a plan, a calculation): press it, then settle again.
    if (parser.isSet(kClick)) {
        auto *button = visibleChild<QAbstractButton>(root, parser.value(kClick));
        if (!button) {
            err << "nestara-snap: no visible button named " << parser.value(kClick) << "\n";
            return kExitFailed;
        }
        button->click();
        settle();
    }
    wait(300 + options.extraWaitMs);

    const QImage image = root->grab().toImage();
    if (const QString saveError = savePng(image, options.outFile); !saveError.isEmpty()) {
        err << "nestara-snap: " << saveError << "\n";
        return kExitFailed;
    }
    app.reset();
    return kExitOk;
}

} // namespace

SnapMode locationMode()
{
    const QCommandLineOption trigger(kLocation, QStringLiteral("Render this location of the application (default /home)."),
                                     QStringLiteral("PATH"));
    const QCommandLineOption token(
        kToken, QStringLiteral("Start signed in: \"-\" reads the bearer token from standard input (or set NESTARA_TOKEN)."),
        QStringLiteral("-"));
    const QCommandLineOption click(kClick, QStringLiteral("Press the visible button with this object name, then render."),
                                   QStringLiteral("NAME"));
    const QCommandLineOption type(kType, QStringLiteral("Type TEXT into the visible field with this object name first."),
                                  QStringLiteral("NAME=TEXT"));
    return {trigger, {token, click, type}, true, run};
}

} // namespace nestara::snap
