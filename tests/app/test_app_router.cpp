/*
 * Checks navigation in the running app: who may open which page, how query parameters are read,
 * and what signing in or out does to pages already open. The first tests call the rules with plain
 * values; the others open an AppWindow, which brings together a window, a router, a provider
 * container and a fake service. Sign-in state drives the router: a sign-out, asked for directly or
 * caused by a 401, changes the auth provider, and the app then moves to the login page. Each of
 * these tests shows the window before it uses the router.
 */
#include "app/app.h"
#include "app/core/network/api_providers.h"
#include "app/core/router/app_router.h"
#include "app/core/widgets/adaptive_shell.h"
#include "app/features/auth/data/auth_controller.h"
#include "app/features/family/data/family_repository.h"
#include "tests/support/app_window.h"
#include "tests/support/await.h"
#include "tests/support/fake_service.h"
#include "tests/support/test_helpers.h"

#include <QTest>

using namespace nestara;
using namespace nestara::test;
using platform::router::Location;
using platform::router::RouteMatch;

namespace {

// Fills in the parsed location and leaves the other fields empty, so the argument readers under
// test can draw on nothing but the location.
RouteMatch matchOf(const QString &location) { return RouteMatch{{}, Location::parse(location), {}, {}}; }

} // namespace

class TestAppRouter : public QObject {
    Q_OBJECT

private slots:
    // Of the paths listed, a signed-out user may open just /login and /theme, while a signed-in
    // one is turned away from /login alone.
    void redirectRule_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected"); // empty: stays
        QTest::newRow("out /home") << false << "/home" << "/login";
        QTest::newRow("out /onboarding") << false << "/onboarding" << "/login";
        QTest::newRow("out /family/edit") << false << "/family/edit" << "/login";
        QTest::newRow("out /solver") << false << "/solver" << "/login";
        QTest::newRow("out /login") << false << "/login" << "";
        QTest::newRow("out /theme") << false << "/theme" << "";
        QTest::newRow("in /login") << true << "/login" << "/home";
        QTest::newRow("in /theme") << true << "/theme" << "";
        QTest::newRow("in /calculator") << true << "/calculator" << "";
    }

    void redirectRule()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        // value_or turns "no redirect" into the empty string that the table uses for staying.
        QCOMPARE(signInRedirect(signedIn, path).value_or(QString()), expected);
    }

    // Only the value 1 switches the filter on; true does not. A location without a section gives
    // marriage, even on /benefits, since the reader does not depend on the path.
    void routeArguments_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("eligible");
        QTest::addColumn<QString>("section");
        QTest::newRow("eligible=1") << "/benefits?eligible=1" << true << "marriage";
        QTest::newRow("eligible=true") << "/benefits?eligible=true" << false << "marriage";
        QTest::newRow("eligible=0") << "/benefits?barrier=housing&eligible=0" << false << "marriage";
        QTest::newRow("no query") << "/learn" << false << "marriage";
        QTest::newRow("section") << "/learn?section=finance" << false << "finance";
    }

    void routeArguments()
    {
        QFETCH(QString, location);
        QFETCH(bool, eligible);
        QFETCH(QString, section);
        QCOMPARE(eligibleOnlyFrom(matchOf(location)), eligible);
        QCOMPARE(learnSectionFrom(matchOf(location)), section);
    }

    void startLocationFollowsTheStoredToken()
    {
        AppWindow signedIn;
        signedIn.show();
        QCOMPARE(signedIn.location(), QString("/home"));
        AppWindow signedOut({.signedIn = false});
        signedOut.show();
        QCOMPARE(signedOut.location(), QString("/login"));
    }

    void signedOutOnlyLoginAndTheme_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("expected");
        QTest::newRow("/home") << "/home" << "/login";
        QTest::newRow("/onboarding") << "/onboarding" << "/login";
        QTest::newRow("/family/edit") << "/family/edit" << "/login";
        QTest::newRow("/solver?barrier") << "/solver?barrier=housing" << "/login";
        QTest::newRow("/theme") << "/theme" << "/theme";
    }

    void signedOutOnlyLoginAndTheme()
    {
        QFETCH(QString, target);
        QFETCH(QString, expected);
        AppWindow app({.signedIn = false});
        app.show();
        app.router().go(target);
        QCOMPARE(app.location(), expected);
        // Starts the push from the login page in every row. Without this the /theme row would
        // already be at its target and would pass even if push did nothing.
        app.router().go("/login");
        app.router().push(target);
        QCOMPARE(app.location(), expected);
    }

    void signedInLoginLeadsHome()
    {
        AppWindow app;
        app.show();
        app.router().go("/login");
        QCOMPARE(app.location(), QString("/home"));
    }

    void unauthorizedAnywhereEndsOnLogin()
    {
        AppWindow app;
        app.show();
        app.service.route("GET", "/me", ScriptedReply::json(401, "{}"));
        app.router().go("/services?category=health");
        // Puts a page on top of a branch page, so that the login page has to replace a stack and
        // not just a single page.
        app.router().push("/calculator");
        try {
            await(app.context.container().read(apiClientProvider)->get("/me"));
        } catch (const RequestFailure &) {
        }
        QTRY_COMPARE(app.location(), QString("/login"));
        // Shows that the pushed page was removed and not merely covered, so going back cannot lead
        // to it.
        QVERIFY(!app.router().canPop());
    }

    void logoutThenLoginStartsTheBranchesAfresh()
    {
        AppWindow app;
        app.show();
        app.service.route("POST", "/auth/login", ScriptedReply::json(200, R"({"access_token": "n", "is_new_user": false})"));
        auto &c = app.context.container();
        app.router().go("/services?category=health");
        // A QPointer becomes null when its widget is deleted, which lets the test see that the
        // first session's page is gone.
        QPointer<QWidget> services = app.router().currentPage();
        await(c.notifier(authControllerProvider)->logout());
        QCOMPARE(app.location(), QString("/login"));
        await(c.notifier(authControllerProvider)->login("09121234567"));
        QCOMPARE(app.location(), QString("/home"));
        app.router().goBranch(2);
        // The category is missing on purpose: the branch opens at its root, not where the previous
        // session left it.
        QCOMPARE(app.location(), QString("/services"));
        // Carries out pending deleteLater calls now; otherwise they would wait for the event loop
        // and the pointer could still be set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!services);
    }

    // A 401 storm: every failing request asks for the sign-out, one sign-out happens.
    void manyUnauthorizedRepliesSignOutOnce()
    {
        AppWindow app;
        app.show();
        app.service.route("GET", "/me", ScriptedReply::json(401, "{}"));
        auto &c = app.context.container();
        int signOuts = 0;
        QObject owner;
        c.listen(authControllerProvider, &owner, [&](bool signedIn) { signOuts += signedIn ? 0 : 1; });
        const auto client = c.read(apiClientProvider);
        // Starts five requests without waiting for any, so that their replies overlap. The client
        // is a parameter and not a capture: a coroutine keeps its parameters in its own frame,
        // while the temporary lambda and its captures are gone when the statement ends.
        for (int i = 0; i < 5; ++i)
            [](std::shared_ptr<ApiClient> api) -> QCoro::Task<> {
                try {
                    auto asking = api->get(QStringLiteral("/me"));
                    co_await std::move(asking);
                } catch (const RequestFailure &) {
                }
            }(client);
        QVERIFY(app.service.waitForRequests(5));
        QTRY_COMPARE(app.location(), QString("/login"));
        // The location changes with the first sign-out, so the remaining replies need time to be
        // handled before the count means anything.
        app.settle();
        QCOMPARE(signOuts, 1);
    }

    // After a sign-out, nothing the family's providers held is shown again, not even while the
    // next family's values load.
    void signOutForgetsTheFamilysValues()
    {
        AppWindow app;
        app.show();
        app.service.route("GET", "/me/family", ScriptedReply::json(200, "null"));
        app.service.route("POST", "/auth/login", ScriptedReply::json(200, R"({"access_token": "n", "is_new_user": false})"));
        auto &c = app.context.container();
        // A null reply counts as a loaded value, so there is something for the sign-out to forget.
        QTRY_VERIFY(c.read(familyProfileProvider).hasValue());
        await(c.notifier(authControllerProvider)->logout());
        await(c.notifier(authControllerProvider)->login("09121234567"));
        const auto profile = c.read(familyProfileProvider);
        QVERIFY(profile.isLoading());
        // Loading alone would not rule out that the old value is still held, so both are checked.
        QVERIFY(!profile.hasValue());
        QVERIFY(app.service.waitForRequests(app.service.requestCount() + 1));
        // The reload must use the token from the second login, not the one the window started
        // with.
        QCOMPARE(app.service.lastRequest().header("authorization"), QByteArray("Bearer n"));
    }

    void switchingBranchesKeepsEachBranch()
    {
        AppWindow app;
        app.show();
        app.router().go("/services?category=health");
        QWidget *services = app.router().currentPage();
        app.router().goBranch(0);
        QCOMPARE(app.location(), QString("/home"));
        app.router().goBranch(2);
        // The same pointer means that the page was kept, not built anew at the same location.
        QCOMPARE(app.router().currentPage(), services);
        QCOMPARE(app.location(), QString("/services?category=health"));
    }

    void shellLayoutFollowsTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("rail");
        // The limit is inclusive: 840 gives the rail and 839 the bar.
        QTest::newRow("840") << 840 << true;
        QTest::newRow("839") << 839 << false;
        QTest::newRow("1280") << 1280 << true;
        QTest::newRow("400") << 400 << false;
    }

    void shellLayoutFollowsTheWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, rail);
        AppWindow app({.size = {width, 700}});
        app.show();
        auto *shell = app.root->findChild<AdaptiveShell *>();
        QVERIFY(shell);
        // The shell may get its final width only after show, so the test waits for it before
        // judging the layout.
        QTRY_COMPARE(shell->width(), width);
        QCOMPARE(shell->isWide(), rail);
        QCOMPARE(shell->findChild<QWidget *>("navigationRail")->isVisible(), rail);
        QCOMPARE(shell->findChild<QWidget *>("navigationBar")->isVisible(), !rail);
    }

    // Choosing the destination already open drops its query and returns to the root; choosing
    // another one switches branch. Items count from 0, so navigationItem1 is the solver and
    // navigationItem3 the club.
    void choosingTheCurrentDestinationReturnsToItsRoot()
    {
        AppWindow app;
        app.show();
        app.router().go("/solver?barrier=housing");
        auto *item = app.root->findChild<QAbstractButton *>("navigationItem1");
        QVERIFY(item);
        QTest::mouseClick(item, Qt::LeftButton);
        QCOMPARE(app.location(), QString("/solver"));
        app.root->findChild<QAbstractButton *>("navigationItem3")->click();
        QCOMPARE(app.location(), QString("/club"));
    }
};

// These tests create widgets, which need a QApplication, so the variant without a GUI would not
// do.
QTEST_MAIN(TestAppRouter)
#include "test_app_router.moc"
