/*
 * Starts the application, runs its event loop and takes it down in a fixed order. A coroutine
 * opens the preferences store, builds the container on it and the root view on the container. It
 * may finish before the loop starts or while it runs, so its results travel through two variables
 * that live in runApp.
 */
#include "app/main.h"

#include "app/app.h"
#include "app/core/network/api_providers.h"
#include "app/core/storage/token_storage.h"
#include "app/resources/fonts.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>

namespace nestara {

void configureApplication(QApplication &application)
{
    QApplication::setApplicationName(QStringLiteral("Nestara"));
    QApplication::setOrganizationName(QStringLiteral("Nestara"));
    QApplication::setApplicationVersion(QStringLiteral(NESTARA_VERSION));
    QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));
    QApplication::setLayoutDirection(Qt::RightToLeft);

    auto *translator = new QTranslator(&application);
    // Without a matching translation file nothing is installed, and Qt's own texts stay in
    // English.
    if (translator->load(QLocale(QLocale::Persian, QLocale::Iran), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);

    // Comes before the application font is set, so that the family name can resolve to a bundled
    // font.
    installBundledFonts();
    QFont font(kTextFontFamily);
    font.setPointSizeF(10.5);
    font.setStyleStrategy(QFont::PreferAntialias);
    QApplication::setFont(font);
}

AppRoot::AppRoot(std::unique_ptr<platform::state::Container> container, std::unique_ptr<NestaraApp> root)
    : _container(std::move(container)), _root(std::move(root))
{
}

// The root view goes first: its subscriptions end before the container does.
AppRoot::~AppRoot()
{
    _root.reset();
    _container.reset();
}

// The widget stays owned by AppRoot; callers must not delete it.
QWidget *AppRoot::rootWidget() const { return _root.get(); }

QCoro::Task<std::unique_ptr<AppRoot>> startApp(StartOptions options)
{
    PreferencesStore::Options storeOptions;
    // With an empty path the store keeps its own default.
    if (!options.preferencesPath.isEmpty())
        storeOptions.filePath = options.preferencesPath;
    storeOptions.secretKeys = {kAccessTokenKey};
    if (options.useCredentialStore)
        storeOptions.secretStore = std::make_unique<KeychainSecretStore>(QStringLiteral("Nestara"));
    const auto store = co_await PreferencesStore::open(std::move(storeOptions));

    // The provider is overridden with the store just opened, so the container cannot be built
    // before the wait above has ended.
    auto container = std::make_unique<platform::state::Container>(
        std::vector<platform::state::Override>{preferencesProvider.overrideWithValue(store)}, requestRetryPolicy());
    // The view is given a reference to the container. Moving the owning pointer into AppRoot below
    // leaves the object at its address, so that reference stays valid.
    auto root = std::make_unique<NestaraApp>(*container);
    co_return std::make_unique<AppRoot>(std::move(container), std::move(root));
}

namespace {

// A free coroutine rather than a capturing lambda: the lambda object would be gone by the time the
// coroutine resumes.
QCoro::Task<> startAndShow(std::unique_ptr<AppRoot> &app, int &exitCode)
{
    try {
        app = co_await startApp({});
        app->rootWidget()->resize(1280, 720);
        app->rootWidget()->show();
    } catch (const std::exception &) {
        std::fputs("nestara: the preferences store could not be opened\n", stderr);
        // Recorded as well as passed to exit(), because runApp has to see a failure that came
        // before the loop.
        exitCode = 1;
        QApplication::exit(1); // no-op when start-up failed before the loop ran
    }
}

} // namespace

int runApp(int argc, char **argv)
{
    QApplication application(argc, argv);
    configureApplication(application);

    std::unique_ptr<AppRoot> app;
    int exitCode = 0;
    // Not awaited: it runs to its first real suspension, and the event loop resumes it from there.
    startAndShow(app, exitCode);
    // An early failure has to return here, since the earlier exit() had no effect and the loop
    // would run on without a window.
    if (exitCode)
        return exitCode;
    const int loopCode = QApplication::exec();
    // The widgets have to be gone before the QApplication, which is destroyed when this function
    // returns.
    app.reset();
    return exitCode ? exitCode : loopCode;
}

} // namespace nestara
