/*
 * Checks what a first start presents: Persian locale, right-to-left layout, fonts and translated
 * standard controls, then the login page when nothing is stored. initTestCase configures the
 * QApplication that QTEST_MAIN made, and both tests read that process-wide state, so it has to run
 * before them.
 */
#include "app/core/router/app_router.h"
#include "app/startup.h"
#include "app/resources/fonts.h"
#include "tests/support/await.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace nestara;

class TestEntry : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { configureApplication(*qApp); }

    void applicationWideSettings()
    {
        QCOMPARE(QLocale().name(), QString("fa_IR"));
        QCOMPARE(QApplication::layoutDirection(), Qt::RightToLeft);
        QCOMPARE(QApplication::font().family(), kTextFontFamily);
        const QStringList families = QFontDatabase::families();
        QVERIFY(families.contains(kTextFontFamily));
        QVERIFY(families.contains(kIconFontFamily));
        QVERIFY(families.contains(kOutlinedIconFontFamily));
        // Standard controls read Persian.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel") == QStringLiteral("Cancel"), false);
    }

    void firstStartOnAnEmptyStoreIsSignedOut()
    {
        // Declared before app, so the folder is removed only after the application that uses its
        // paths is gone. Neither the "p" nor the "cache" subfolder exists at this point.
        QTemporaryDir dir;
        auto app = test::await(startApp({.preferencesPath = dir.filePath("p/preferences.ini"),
                                                .useCredentialStore = false,
                                                .replyCachePath = dir.filePath("cache/replies")}));
        QVERIFY(app->rootWidget());
        QCOMPARE(app->container().read(routerProvider)->currentLocation(), QString("/login"));
        QCOMPARE(app->rootWidget()->layoutDirection(), Qt::RightToLeft);
    }
};

QTEST_MAIN(TestEntry)
#include "test_entry.moc"
