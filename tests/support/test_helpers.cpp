#include "tests/support/test_helpers.h"

#include "tests/support/await.h"

#include "app/core/theme/theme_controller.h"
#include "app/core/config/app_config.h"
#include "app/core/storage/reply_cache.h"
#include "app/core/storage/secret_store.h"
#include "app/core/storage/token_storage.h"

#include "platform/widgets/animations.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace nestara::test {
namespace {

// Screens under test land in their final state at once; a test about motion turns it back on
// with an Animations::Scope.
void switchAnimationsOff() { platform::widgets::Animations::setEnabled(false); }
Q_COREAPP_STARTUP_FUNCTION(switchAnimationsOff)

} // namespace

TestContext::TestContext(Options options)
    : _preferencesPath(options.preferencesPath.isEmpty() ? _dir.filePath(QStringLiteral("prefs/preferences.ini"))
                                                         : options.preferencesPath)
{
    PreferencesStore::Options storeOptions;
    storeOptions.filePath = preferencesPath();
    storeOptions.secretKeys = {kAccessTokenKey};
    if (options.credentialStore)
        storeOptions.secretStore = std::make_unique<KeychainSecretStore>(kCredentialService);
    _store = await(PreferencesStore::open(std::move(storeOptions)));
    if (options.token)
        await(_store->setString(kAccessTokenKey, *options.token));
    if (options.themeId)
        await(_store->setString(kThemeIdKey, *options.themeId));

    std::vector<platform::state::Override> overrides = std::move(options.overrides);
    overrides.push_back(preferencesProvider.overrideWithValue(_store));
    // Never the user's cache folder; a test that restarts the application passes one of its own.
    if (std::none_of(overrides.begin(), overrides.end(), [](const platform::state::Override &o) {
            return o.provider == &replyCacheFolderProvider;
        }))
        overrides.push_back(replyCacheFolderProvider.overrideWithValue(replyCacheFolder()));
    if (!options.baseUrl.isEmpty())
        overrides.push_back(appConfigProvider.overrideWithValue(AppConfig(options.baseUrl)));
    _container = std::make_unique<platform::state::Container>(std::move(overrides), std::move(options.retryPolicy));
}

TestContext::~TestContext() { _container.reset(); }

QString TestContext::preferencesPath() const { return _preferencesPath; }

// A folder where the file was: no rename replaces it, not even a superuser's.
bool TestContext::breakPreferencesFile() const
{
    return QFile::remove(_preferencesPath) && QDir().mkpath(_preferencesPath);
}

// Beside a preferences file that outlives the context: a restart finds what was kept, as on the
// same computer.
QString TestContext::replyCacheFolder() const
{
    return QFileInfo(_preferencesPath).dir().filePath(QStringLiteral("cache/replies"));
}

namespace {

QString startedBaseUrl(FakeService &service)
{
    service.start();
    return service.baseUrl();
}

} // namespace

QStringList tabbableScrollRegions(const QWidget *page)
{
    QStringList names;
    for (QAbstractScrollArea *area : page->findChildren<QAbstractScrollArea *>())
        if ((area->focusPolicy() & Qt::TabFocus) && area->isVisibleTo(page))
            names << QAccessible::queryAccessibleInterface(area)->text(QAccessible::Name);
    return names;
}

ServedContext::ServedContext(std::optional<QString> token)
    : context(TestContext::Options{.baseUrl = startedBaseUrl(service), .token = std::move(token)})
{
}

} // namespace nestara::test
