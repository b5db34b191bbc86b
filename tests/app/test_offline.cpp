// What a family has seen stays with it through an outage: each screen that loads shows its last
// reply under the offline banner when the service is gone, and the current one once it is back;
// the last plan opens and saves without the service; sends fail as they always did and keep what
// was typed; and signing out takes the kept replies off the disk.

#include "app/core/network/error_message.h"
#include "app/core/storage/reply_cache.h"
#include "app/features/auth/data/auth_controller.h"
#include "app/features/solver/presentation/plan_page.h"
#include "app/shared/widgets/last_known_banner.h"
#include "tests/app/served_screens.h"
#include "tests/support/await.h"

#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>

Q_DECLARE_METATYPE(nestara::test::ScreenCase)

namespace nestara::test {

namespace {

// A cache folder that outlives one window: the application started again on the same computer.
struct Computer {
    QTemporaryDir dir;
    QString cacheFolder() const { return dir.filePath(QStringLiteral("replies")); }
    platform::state::Override cache() const { return replyCacheFolderProvider.overrideWithValue(cacheFolder()); }
    // Files kept for every family together.
    int keptFiles() const
    {
        int files = 0;
        for (const QFileInfo &family : QDir(cacheFolder()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
            files += int(QDir(family.absoluteFilePath()).entryList(QDir::Files).size());
        return files;
    }
};

QStringList bannerTexts(AppWindow &app)
{
    QStringList texts;
    for (QWidget *banner : app.allShown(QStringLiteral("last_known_banner")))
        texts << static_cast<LastKnownBanner *>(banner)->text();
    return texts;
}

// Every "try again" an offline banner offers, pressed; true when none is left to press.
bool everyBannerRetryPressed(AppWindow &app)
{
    const auto buttons = app.allShown(QStringLiteral("last_known_retry"));
    for (QWidget *button : buttons)
        AppWindow::click(static_cast<QAbstractButton *>(button));
    return buttons.isEmpty();
}

bool shows(AppWindow &app, const ScreenCase &screen)
{
    if (screen.done)
        return screen.done(app);
    return app.errors().isEmpty() && !app.loading();
}

bool showsData(AppWindow &app) { return app.errors().isEmpty() && !app.loading(); }

} // namespace

class Offline : public QObject {
    Q_OBJECT

private slots:
    void aScreenSeenShowsItsLastReplyOffline_data()
    {
        QTest::addColumn<ScreenCase>("screen");
        for (const ScreenCase &screen : loadingScreens())
            QTest::addRow("%s", screen.name) << screen;
    }

    // Seen online, the screen's reply is kept; started again with the service stopped, the screen
    // shows it under the banner, never the error view; the service back, the current reply
    // replaces it and the banner goes.
    void aScreenSeenShowsItsLastReplyOffline()
    {
        QFETCH(ScreenCase, screen);
        Computer computer;
        {
            AppWindow online({.overrides = {computer.cache()}});
            online.show();
            QVERIFY(screen.reach(online));
            QTRY_VERIFY(shows(online, screen));
            online.settle();
        }
        QVERIFY(computer.keptFiles() > 0);

        AppWindow app({.overrides = {computer.cache()}});
        app.service.stop();
        app.show();
        QVERIFY(screen.reach(app));
        app.settle();
        QVERIFY2(app.errors().isEmpty(), qPrintable(app.errors().join(u'\n')));
        QTRY_VERIFY(shows(app, screen));
        if (screen.shows != FailureShows::LeftOut) {
            const QStringList banners = bannerTexts(app);
            QVERIFY(!banners.isEmpty());
            for (const QString &text : banners)
                QVERIFY2(text.startsWith(QStringLiteral("آفلاین — آخرین به‌روزرسانی ")), qPrintable(text));
        }

        QVERIFY(app.service.start());
        if (screen.tryAgain)
            screen.tryAgain(app);
        QTRY_VERIFY_WITH_TIMEOUT(everyBannerRetryPressed(app), 10000);
        QTRY_VERIFY(bannerTexts(app).isEmpty());
        QTRY_VERIFY(shows(app, screen));
        QVERIFY(app.errors().isEmpty());
    }

    // Without anything kept (another family's replies are not this family's), the error view
    // shows as it always did.
    void anotherFamilySeesNothingOfTheFirst()
    {
        Computer computer;
        {
            AppWindow first({.token = QStringLiteral("first"), .overrides = {computer.cache()}});
            first.go(QStringLiteral("/family"));
            QTRY_VERIFY(showsData(first));
            first.settle();
        }
        QVERIFY(computer.keptFiles() > 0);
        AppWindow second({.token = QStringLiteral("second"), .overrides = {computer.cache()}});
        second.service.stop();
        second.go(QStringLiteral("/family"));
        QTRY_VERIFY(!second.errors().isEmpty());
        QVERIFY(bannerTexts(second).isEmpty());
    }

    void signingOutTakesTheKeptRepliesOffTheDisk_data()
    {
        QTest::addColumn<bool>("rejected"); // signed out by a 401, or by the family
        QTest::newRow("sign-out") << false;
        QTest::newRow("token rejected") << true;
    }

    void signingOutTakesTheKeptRepliesOffTheDisk()
    {
        QFETCH(bool, rejected);
        Computer computer;
        AppWindow app({.overrides = {computer.cache()}});
        app.go(QStringLiteral("/family"));
        QTRY_VERIFY(showsData(app));
        app.settle();
        QVERIFY(computer.keptFiles() > 0);
        if (rejected) {
            app.serve("GET", "/journey", R"({"detail": "توکن نامعتبر است."})", 401);
            app.go(QStringLiteral("/journey"));
        } else {
            auto signingOut = app.context.container().act(authControllerProvider, [](AuthController &auth) { return auth.logout(); });
            await(std::move(signingOut));
        }
        QTRY_COMPARE(app.path(), QString(routes::kLogin));
        QTRY_VERIFY(!QFileInfo::exists(computer.cacheFolder()));

        // Signed in again with the service gone: nothing of before shows.
        AppWindow again({.overrides = {computer.cache()}});
        again.service.stop();
        again.go(QStringLiteral("/family"));
        QTRY_VERIFY(!again.errors().isEmpty());
    }

    // The last plan opens from the solver screen without the service, and saves as PDF.
    void theLastPlanOpensAndSavesOffline()
    {
        Computer computer;
        {
            AppWindow online({.overrides = {computer.cache()}});
            online.go(routes::kSolver);
            QVERIFY(!online.shown(QStringLiteral("lastPlanTile")));
            screens::typeInto(screens::field(online, "concernField"), QStringLiteral("اجاره خانه زیاد است"));
            AppWindow::click(online.find<QAbstractButton>(QStringLiteral("solveButton")));
            QVERIFY(online.pageAs<PlanPage>());
            online.go(routes::kSolver);
            auto *tile = online.find<platform::widgets::ListTile>(QStringLiteral("lastPlanTile"));
            QVERIFY(tile);
            QCOMPARE(tile->subtitleText()->text(), QStringLiteral("اجاره خانه زیاد است"));
        }

        AppWindow app({.overrides = {computer.cache()}});
        app.service.stop();
        app.go(routes::kSolver);
        AppWindow::click(app.find<QAbstractButton>(QStringLiteral("lastPlanTile")));
        PlanPage *page = app.pageAs<PlanPage>();
        QVERIFY(page);
        QVERIFY(page->plan());
        QCOMPARE(page->plan()->actions().size(), FamilyPlan::fromJson(samples::plan()).actions().size());
        QCOMPARE(page->plan()->disclaimer(), FamilyPlan::fromJson(samples::plan()).disclaimer());

        QTemporaryDir out;
        AppWindow::click(app.find<QAbstractButton>(QStringLiteral("savePdfButton")));
        QFileDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = page->findChild<QFileDialog *>(QStringLiteral("savePdfDialog"))));
        dialog->selectFile(out.filePath(QStringLiteral("plan")));
        QMetaObject::invokeMethod(dialog, "accept");
        QTRY_COMPARE(app.snack(), QStringLiteral("برنامه به‌صورت PDF ذخیره شد."));
        QFile written(out.filePath(QStringLiteral("plan.pdf")));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.read(5), QByteArray("%PDF-"));
    }

    void aSendWithoutTheServiceFailsAndKeepsWhatWasTyped_data()
    {
        QTest::addColumn<ScreenCase>("screen");
        for (const ScreenCase &screen : sendingScreens())
            if (screen.typed)
                QTest::addRow("%s", screen.name) << screen;
    }

    // Sends are never answered from what is kept: the sentence of the failure, as always, and
    // nothing typed is lost.
    void aSendWithoutTheServiceFailsAndKeepsWhatWasTyped()
    {
        QFETCH(ScreenCase, screen);
        AppWindow app({.signedIn = screen.apiPath != QLatin1String("/auth/login")});
        app.show();
        QVERIFY(screen.reach(app));
        const QString where = app.path();
        const QString typed = screen.typed(app)->text();
        app.service.stop();
        screen.send(app);
        const QString sentence = messages::kNoConnection;
        if (screen.shows == FailureShows::Inline)
            QTRY_COMPARE(app.find<platform::widgets::Text>(QLatin1String(screen.inlineError))->text(), sentence);
        else
            QTRY_COMPARE(app.snack(), sentence);
        QCOMPARE(app.path(), where);
        QCOMPARE(screen.typed(app)->text(), typed);
    }
};

} // namespace nestara::test

QTEST_MAIN(nestara::test::Offline)
#include "test_offline.moc"
