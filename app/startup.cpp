/*
 * Brings the application up in two stages. configureApplication sets what holds for the whole
 * process and has to run before the first widget is created; startApp then opens the preferences,
 * builds the provider container on them and creates the root view on the container. The resulting
 * AppRoot owns both, and the view must never outlive the container.
 */
#include "app/startup.h"

#include "app/app.h"
#include "app/core/network/api_providers.h"
#include "app/core/storage/reply_cache.h"
#include "app/core/storage/token_storage.h"
#include "app/resources/fonts.h"

#include "platform/system/freed_memory.h"
#include "platform/widgets/scroll_bar_style.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace nestara {

void setApplicationIdentity()
{
    QCoreApplication::setApplicationName(QStringLiteral("Nestara"));
    QCoreApplication::setOrganizationName(QStringLiteral("Nestara"));
    QCoreApplication::setApplicationVersion(QStringLiteral(NESTARA_VERSION));
}

void configureApplication(QApplication &application)
{
    setApplicationIdentity();
    platform::system::keepFreedMemoryForReuse();
    QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    // Before any widget: scroll bars drawn from the theme, everything else by the platform.
    QApplication::setStyle(new platform::widgets::ScrollBarStyle);

    // The application owns the translator, which has to stay alive while installed. If no matching
    // file such as qtbase_fa is found, nothing is installed and Qt's own texts stay untranslated.
    auto *translator = new QTranslator(&application);
    if (translator->load(QLocale(QLocale::Persian, QLocale::Iran), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);

    // Registered before the font is chosen, so that the family can be found even where the system
    // does not have it.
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

QWidget *AppRoot::rootWidget() const { return _root.get(); }

QCoro::Task<std::unique_ptr<AppRoot>> startApp(StartOptions options)
{
    PreferencesStore::Options storeOptions;
    if (!options.preferencesPath.isEmpty())
        storeOptions.filePath = options.preferencesPath;
    storeOptions.secretKeys = {kAccessTokenKey};
    if (options.useCredentialStore)
        storeOptions.secretStore = std::make_unique<KeychainSecretStore>(kCredentialService);
    // The container is built only after the store is open, so providers get a ready store and
    // never wait for it. The options are taken by value and therefore survive the suspension here.
    const auto store = co_await PreferencesStore::open(std::move(storeOptions));

    std::vector<platform::state::Override> overrides{preferencesProvider.overrideWithValue(store)};
    if (!options.replyCachePath.isEmpty())
        overrides.push_back(replyCacheFolderProvider.overrideWithValue(options.replyCachePath));
    auto container = std::make_unique<platform::state::Container>(std::move(overrides), requestRetryPolicy());
    auto root = std::make_unique<NestaraApp>(*container);
    // The root view was given a reference to the container. Moving the unique_ptr passes on
    // ownership without moving the object, so that reference stays valid.
    co_return std::make_unique<AppRoot>(std::move(container), std::move(root));
}

} // namespace nestara
