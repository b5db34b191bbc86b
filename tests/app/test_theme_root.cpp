/*
 * Follows a palette id from the preferences to the look of the root widget. The controller holds
 * the id, rootThemes turns it into a light and a dark theme from the ThemeCache, and
 * RootThemeBinding puts the one in force on the root, where ThemeScope finds it. Tests change the
 * two inputs, the selected id and the reported system darkness, and then ask BoundRoot which theme
 * is shown. Themes are compared by identity, so the cache of the same container has to serve both
 * the binding and the check. The system is pinned to light before the first test, and expectations
 * for "auto" build on that.
 */
#include "app/app.h"
#include "app/core/storage/preferences_store.h"
#include "app/core/storage/token_storage.h"
#include "app/core/theme/root_theme.h"
#include "app/core/theme/root_theme_binding.h"
#include "app/core/theme/system_dark_mode.h"
#include "app/core/theme/theme_cache.h"
#include "app/core/theme/theme_controller.h"

#include "platform/system/color_scheme_watcher.h"
#include "platform/widgets/animations.h"
#include "platform/widgets/snapshot_fade.h"
#include "platform/widgets/theme_scope.h"

#include "tests/support/await.h"
#include "tests/support/test_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTest>
#include <QWidget>

#include <algorithm>

namespace nestara::test {
namespace {

using platform::widgets::ThemeScope;

// The id must be in the palette table: paletteById gives null for others, "auto" among them, and
// the result is dereferenced here.
const AppPalette &palette(QStringView id) { return *paletteById(id); }

// Counts how often each palette is built, across everything the container does.
struct BuildCounter {
    // Shared, so that the copies captured by the lambdas below count into the same map that the
    // test reads.
    std::shared_ptr<std::map<QString, int>> builds = std::make_shared<std::map<QString, int>>();

    platform::state::Override override() const
    {
        // The map is captured by value as a shared pointer, not through this counter, so the cache
        // in the container does not depend on the counter's lifetime.
        return themeCacheProvider.overrideWith([builds = builds](platform::state::Ref &) {
            return std::make_shared<ThemeCache>([builds](const AppPalette &p) {
                // Counted on each call of the builder, not on each request to the cache; a palette
                // served from the cache leaves its number alone.
                ++(*builds)[p.id.toString()];
                return buildTheme(p);
            });
        });
    }
};

// A shown root with the binding, over a fresh container.
class BoundRoot {
public:
    // The context is kept by reference and must outlive this object. The root is shown before it
    // is bound because a child's isVisible() is false under a hidden parent, and the cross-fade
    // test counts visible overlays.
    explicit BoundRoot(TestContext &context) : _context(context)
    {
        _root.resize(320, 240);
        _root.show();
        _binding = new RootThemeBinding(context.container(), &_root);
    }

    QWidget &widget() { return _root; }
    const AppTheme &current() const { return *_binding->current(); }
    // The theme the kit sees, by identity with the cached theme of that palette.
    bool shows(QStringView id)
    {
        // Asking the cache can itself build a theme, so a check for a palette not used so far
        // would add to the numbers of a BuildCounter.
        const auto expected = _context.container().read(themeCacheProvider)->of(palette(id))->data();
        return ThemeScope::of(&_root).extensionAs<AppStyle>() && ThemeScope::find(&_root)->theme() == expected;
    }

private:
    TestContext &_context;
    QWidget _root;
    RootThemeBinding *_binding = nullptr;
};

// With std::nullopt no id is stored and the controller reads "auto".
TestContext::Options options(std::optional<QString> themeId, std::vector<platform::state::Override> overrides = {})
{
    TestContext::Options result;
    result.themeId = std::move(themeId);
    result.overrides = std::move(overrides);
    return result;
}

// Returns once the selection is finished, its write included, so the file can be read right after.
// A failed write comes out of here as an exception.
void selectTheme(TestContext &context, const QString &id)
{
    await(context.container().notifier(themeControllerProvider)->select(id));
}

// Reports the darkness straight to the provider, so nothing on the machine has to change.
void setSystemDark(TestContext &context, bool dark) { context.container().notifier(systemDarkModeProvider)->report(dark); }

} // namespace

// Qt Test calls initTestCase first and then the slots in the order declared here.
class TestThemeRoot : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void emptyStoreReadsAuto();
    void selectionSurvivesRestart();
    void selectShowsBeforeWriting();
    void failingWriteIsAnErrorOfSelect();

    void rootRule_data();
    void rootRule();
    void systemOverrideFromEnvironment_data();
    void systemOverrideFromEnvironment();

    void autoFollowsTheSystemLive();
    void fixedPaletteIgnoresTheSystem();
    void changeOfLookCrossFades();
    void eachPaletteIsBuiltOncePerProcess();
    void rootViewIsThemed();
};

// Without this the tests of "auto" would depend on the machine's own colour scheme. It has to be
// set before the first container reads the system state.
void TestThemeRoot::initTestCase() { qputenv(kSystemDarkVariable, "0"); }

void TestThemeRoot::emptyStoreReadsAuto()
{
    TestContext context({});
    QCOMPARE(context.container().read(themeControllerProvider), QStringLiteral("auto"));
    // "auto" is a valid selection but not a palette, so code that looks up the selected id has to
    // expect null.
    QCOMPARE(paletteById(u"auto"), nullptr);
}

void TestThemeRoot::selectionSurvivesRestart()
{
    QString path;
    {
        TestContext context({});
        path = context.preferencesPath();
        selectTheme(context, QStringLiteral("shab"));
        QCOMPARE(context.container().read(themeControllerProvider), QStringLiteral("shab"));

        PreferencesStore::Options options;
        options.filePath = path;
        const auto reopened = await(PreferencesStore::open(std::move(options)));
        // A second store, opened on the same file, feeds a second container while the first is
        // still alive. The id read there can only have come from the disk, as after a restart.
        platform::state::Container restarted({preferencesProvider.overrideWithValue(reopened)});
        const QString id = restarted.read(themeControllerProvider);
        QCOMPARE(id, QStringLiteral("shab"));
        QCOMPARE(paletteById(id)->name, QStringView(u"شب فیروزه‌ای"));
        QVERIFY(paletteById(id)->isDark);

        // "auto" is stored as text, not by removing the key.
        selectTheme(context, QStringLiteral("auto"));
        QCOMPARE(QSettings(path, QSettings::IniFormat).value(kThemeIdKey).toString(), QStringLiteral("auto"));
    }
}

void TestThemeRoot::selectShowsBeforeWriting()
{
    TestContext context(options(QStringLiteral("aj")));
    const QString path = context.preferencesPath();
    QObject owner;
    QStringList storedWhenNotified;
    // Notes what the file holds at the moment of each notification, read past the store through
    // QSettings.
    context.container().listen(themeControllerProvider, &owner, [&](const QString &) {
        storedWhenNotified << QSettings(path, QSettings::IniFormat).value(kThemeIdKey).toString();
    });
    selectTheme(context, QStringLiteral("holoo"));
    // Two notifications arrive and the file still says "aj" at both, so listeners learn of "holoo"
    // before it is written. Only after the awaited select does the file have it.
    QCOMPARE(storedWhenNotified, (QStringList{QStringLiteral("aj"), QStringLiteral("aj")}));
    QCOMPARE(QSettings(path, QSettings::IniFormat).value(kThemeIdKey).toString(), QStringLiteral("holoo"));
}

void TestThemeRoot::failingWriteIsAnErrorOfSelect()
{
    TestContext context({});
    // Read while the folder still exists, so that what fails below is the write and not the first
    // read.
    QCOMPARE(context.container().read(themeControllerProvider), QStringLiteral("auto"));
    // The preferences folder becomes a plain file: nothing can be saved there any more.
    const QString folder = QFileInfo(context.preferencesPath()).absolutePath();
    QVERIFY(QDir(folder).removeRecursively());
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QVERIFY_THROWS_EXCEPTION(StorageError, selectTheme(context, QStringLiteral("pop")));
    // The failed write does not roll the selection back: the new palette stays in force for this
    // run.
    QCOMPARE(context.container().read(themeControllerProvider), QStringLiteral("pop"));
}

void TestThemeRoot::rootRule_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("systemDark");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<ThemeMode>("mode");
    QTest::newRow("auto, system dark") << QStringLiteral("auto") << true << QStringLiteral("shab") << ThemeMode::system;
    QTest::newRow("auto, system light") << QStringLiteral("auto") << false << QStringLiteral("firoozeh") << ThemeMode::system;
    // An id without a palette is themed exactly like "auto", although the pickers do not mark the
    // automatic choice for it.
    QTest::newRow("unknown id like auto") << QStringLiteral("retro") << true << QStringLiteral("shab") << ThemeMode::system;
    QTest::newRow("dark palette, light system") << QStringLiteral("zomorrod") << false << QStringLiteral("zomorrod") << ThemeMode::dark;
    QTest::newRow("light palette, dark system") << QStringLiteral("shokoufeh") << true << QStringLiteral("shokoufeh") << ThemeMode::light;
}

void TestThemeRoot::rootRule()
{
    QFETCH(QString, id);
    QFETCH(bool, systemDark);
    QFETCH(QString, expected);
    QFETCH(ThemeMode, mode);
    ThemeCache cache;
    const RootThemes themes = rootThemes(cache, id);
    QCOMPARE(themes.mode, mode);
    // For "auto" with a dark system, light is firoozeh, dark is shab and the effective theme is
    // shab. For "zomorrod" the system makes no difference.
    const auto &theme = themes.effective(systemDark);
    QCOMPARE(theme->palette().id, QStringView(expected));
    // The very object the cache hands out, not an equal copy.
    QCOMPARE(theme, cache.of(palette(expected)));
    if (mode == ThemeMode::system) {
        QCOMPARE(themes.light->palette().id, QStringView(u"firoozeh"));
        QCOMPARE(themes.dark->palette().id, QStringView(u"shab"));
    } else {
        // A fixed palette fills both sides with one theme, which is how it stays put when the
        // system changes.
        QCOMPARE(themes.light, themes.dark);
        QCOMPARE(theme->isDark(), mode == ThemeMode::dark);
    }
}

void TestThemeRoot::systemOverrideFromEnvironment_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected"); // -1 none, 0 light, 1 dark
    QTest::newRow("1") << QByteArray("1") << 1;
    // Spaces around the word and its case do not matter.
    QTest::newRow("dark") << QByteArray(" Dark ") << 1;
    QTest::newRow("0") << QByteArray("0") << 0;
    QTest::newRow("light") << QByteArray("light") << 0;
    QTest::newRow("other") << QByteArray("yes") << -1;
    // An empty value means no override, not light.
    QTest::newRow("empty") << QByteArray() << -1;
}

void TestThemeRoot::systemOverrideFromEnvironment()
{
    QFETCH(QByteArray, value);
    QFETCH(int, expected);
    // A variable of its own, so the one pinned in initTestCase keeps its value for the tests that
    // follow.
    qputenv("NESTARA_TEST_SCHEME", value);
    const auto result = platform::system::darkOverrideFromEnvironment(QStringLiteral("NESTARA_TEST_SCHEME"));
    // Folds the optional into the table's numbers: -1 for none, otherwise 0 or 1 from the bool.
    QCOMPARE(result.has_value() ? int(*result) : -1, expected);
    // Without an override the watcher's answer would depend on the machine, so it is asked only
    // where the variable decides.
    if (expected >= 0) {
        const platform::system::ColorSchemeWatcher watcher({QStringLiteral("NESTARA_TEST_SCHEME")});
        QCOMPARE(watcher.isDark(), expected == 1);
    }
}

void TestThemeRoot::autoFollowsTheSystemLive()
{
    TestContext context({});
    BoundRoot root(context);
    QVERIFY(root.shows(u"firoozeh"));

    setSystemDark(context, true);
    QVERIFY(root.shows(u"shab"));
    QVERIFY(ThemeScope::of(&root.widget()).scheme.dark);
    // Plain Qt widgets take their colours from QPalette, so that has to follow as well as the
    // scope.
    QCOMPARE(root.widget().palette().color(QPalette::Window), palette(u"shab").background.toQColor());

    setSystemDark(context, false);
    QVERIFY(root.shows(u"firoozeh"));
    // Following the system stores nothing: the key is still absent, not even "auto".
    QCOMPARE(context.store().getString(kThemeIdKey), std::nullopt);
}

void TestThemeRoot::fixedPaletteIgnoresTheSystem()
{
    TestContext context({});
    BoundRoot root(context);
    selectTheme(context, QStringLiteral("zomorrod"));
    QVERIFY(root.shows(u"zomorrod"));
    QVERIFY(root.current().isDark());
    setSystemDark(context, true);
    // Ends on light again, which the last check needs: the unknown id falls back to firoozeh only
    // in a light system, and to shab in a dark one.
    setSystemDark(context, false);
    QVERIFY(root.shows(u"zomorrod"));

    selectTheme(context, QStringLiteral("no_such_palette"));
    QVERIFY(root.shows(u"firoozeh"));
}

void TestThemeRoot::changeOfLookCrossFades()
{
    // Motion is switched on explicitly for this test, so that the fades counted below take place.
    const platform::widgets::Animations::Scope motion(true);
    TestContext context({});
    BoundRoot root(context);
    // Counts only visible overlays, as one that has finished may still be a child of the root.
    const auto fades = [&] {
        const auto overlays = root.widget().findChildren<platform::widgets::SnapshotFade *>();
        return std::count_if(overlays.begin(), overlays.end(), [](const QWidget *fade) { return fade->isVisible(); });
    };
    QCOMPARE(fades(), 0); // the first look is not faded in

    // Same look: "auto" in a light system is firoozeh already.
    selectTheme(context, QStringLiteral("firoozeh"));
    QCOMPARE(fades(), 0);

    selectTheme(context, QStringLiteral("neon_synth"));
    QCOMPARE(fades(), 1);
    selectTheme(context, QStringLiteral("pop")); // a second change folds into one overlay
    QCOMPARE(fades(), 1);
    QVERIFY(root.shows(u"pop"));
    // The overlay has to go away by itself, so the count is polled while events run, for two
    // seconds at most.
    QTRY_COMPARE_WITH_TIMEOUT(fades(), 0, 2000);
}

void TestThemeRoot::eachPaletteIsBuiltOncePerProcess()
{
    BuildCounter counter;
    TestContext context(options(std::nullopt, {counter.override()}));
    BoundRoot root(context);
    // "auto" builds both fallbacks at the first build.
    QCOMPARE(*counter.builds, (std::map<QString, int>{{QStringLiteral("firoozeh"), 1}, {QStringLiteral("shab"), 1}}));

    setSystemDark(context, true);
    setSystemDark(context, false);
    // Only zomorrod is new here; "auto" in a light system is firoozeh, built already. It is chosen
    // three times, and last, so the second root must show it.
    for (const char16_t *id : {u"zomorrod", u"auto", u"zomorrod", u"shab", u"firoozeh", u"zomorrod"})
        selectTheme(context, QString::fromUtf16(id));
    // Another root on the same container has to use the same cached themes, so the numbers below
    // stay at one.
    BoundRoot second(context);
    QVERIFY(second.shows(u"zomorrod"));
    QCOMPARE(*counter.builds, (std::map<QString, int>{{QStringLiteral("firoozeh"), 1},
                                                      {QStringLiteral("shab"), 1},
                                                      {QStringLiteral("zomorrod"), 1}}));
}

void TestThemeRoot::rootViewIsThemed()
{
    TestContext context(options(QStringLiteral("yaghoot")));
    // The app is built but not shown, so its theme has to be in place once the constructor
    // returns.
    NestaraApp app(context.container());
    const AppStyle &style = AppStyle::of(&app);
    QCOMPARE(style.surface, palette(u"yaghoot").surface);
    QCOMPARE(app.palette().color(QPalette::Window), palette(u"yaghoot").background.toQColor());

    // Paint code asks for the style; outside a themed tree it gets the default light palette's
    // rather than an exception that would end the process from inside a paint event.
    QWidget unthemed;
    QCOMPARE(AppStyle::of(&unthemed).surface, palette(u"firoozeh").surface);
    // A null widget gets the same default as one outside a themed tree.
    QCOMPARE(AppStyle::of(nullptr).heroGradient, AppStyle::of(&unthemed).heroGradient);
}

} // namespace nestara::test

QTEST_MAIN(nestara::test::TestThemeRoot)
#include "test_theme_root.moc"
