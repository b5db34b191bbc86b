// Replies a family's screen cannot read, on every screen that loads or sends: a success with a body
// that is not JSON, and a well-formed reply far larger than the client accepts. Each screen says so
// in its sentence, keeps what was typed, ends its busy state, and recovers once the service answers
// well. And a storm of 401 replies signs the family out once.

#include "app/core/network/error_message.h"
#include "app/features/auth/data/auth_controller.h"
#include "app/features/auth/presentation/login_page.h"
#include "tests/app/served_screens.h"

Q_DECLARE_METATYPE(nestara::test::ScreenCase)

namespace nestara::test {

namespace {

const QByteArray kNotJson = "{\"stages\": [{\"key\": \"decision\", \"title\": ";

// Well-formed JSON of 5 MB.
QByteArray hugeJson()
{
    return "{\"detail\": \"" + QByteArray(5 * 1024 * 1024, 'a') + "\"}";
}

bool noBusyLeft(AppWindow &app, const ScreenCase &screen)
{
    if (app.loading())
        return false;
    if (!screen.busy)
        return true;
    auto *button = qobject_cast<platform::widgets::ButtonBase *>(screen.busy(app));
    return button && button->isEnabled() && !button->isBusy();
}

bool everyRetryPressed(AppWindow &app)
{
    const auto buttons = app.allShown(QStringLiteral("async_retry"));
    for (QWidget *button : buttons)
        if (button->isEnabled())
            AppWindow::click(static_cast<QAbstractButton *>(button));
    return buttons.isEmpty();
}

} // namespace

class BadReplies : public QObject {
    Q_OBJECT

private slots:
    void unreadableReplyIsToldAndRecovers_data()
    {
        QTest::addColumn<ScreenCase>("screen");
        QTest::addColumn<QByteArray>("body");
        std::vector<ScreenCase> all = loadingScreens();
        for (ScreenCase &screen : sendingScreens())
            all.push_back(std::move(screen));
        for (const ScreenCase &screen : all) {
            QTest::addRow("%s, not JSON", screen.name) << screen << kNotJson;
            QTest::addRow("%s, 5 MB", screen.name) << screen << hugeJson();
        }
    }

    void unreadableReplyIsToldAndRecovers()
    {
        QFETCH(ScreenCase, screen);
        QFETCH(QByteArray, body);
        AppWindow app({.signedIn = screen.apiPath != QLatin1String("/auth/login")});
        const auto spoil = [&] { app.service.route(screen.method, screen.apiPath, ScriptedReply::json(200, body)); };
        if (!screen.send)
            spoil();
        app.show();
        QVERIFY(screen.reach(app));
        const QString where = app.path();
        const QString typed = screen.typed ? screen.typed(app)->text() : QString();
        if (screen.send) {
            spoil();
            screen.send(app);
        }
        // (The market asks before and after the family's city is known.)
        QTRY_VERIFY(app.count(screen.method, screen.apiPath) >= 1);

        switch (screen.shows) {
        case FailureShows::LoadError:
        case FailureShows::LoadErrorNoRetry:
            QTRY_VERIFY(app.errors().contains(messages::kGeneric));
            if (screen.shows == FailureShows::LoadError)
                QCOMPARE(app.find<QAbstractButton>(QStringLiteral("async_retry"))->text(), QStringLiteral("تلاش دوباره"));
            break;
        case FailureShows::SnackBar:
            QTRY_COMPARE(app.snack(), messages::kGeneric);
            break;
        case FailureShows::Inline:
            QTRY_COMPARE(app.find<platform::widgets::Text>(QLatin1String(screen.inlineError))->text(), messages::kGeneric);
            break;
        case FailureShows::LeftOut:
            QTRY_COMPARE(app.service.answeredCount(), app.service.requestCount());
            QTRY_VERIFY(screen.leftOut(app));
            QVERIFY(app.errors().isEmpty());
            QCOMPARE(app.snack(), QString());
            break;
        }
        QTRY_VERIFY(noBusyLeft(app, screen));
        QCOMPARE(app.path(), where);
        if (screen.typed)
            QCOMPARE(screen.typed(app)->text(), typed);
        if (screen.shows == FailureShows::LeftOut && !screen.send)
            return; // nothing to try again with: the value comes with the next start

        // The service answers well again: the family tries again, as the screen offers.
        app.serveWell(screen.method, screen.apiPath);
        if (screen.send)
            screen.send(app);
        else if (screen.tryAgain)
            screen.tryAgain(app);
        else
            QTRY_VERIFY(everyRetryPressed(app));
        const auto done = screen.done ? screen.done : [](AppWindow &a) { return a.errors().isEmpty() && !a.loading(); };
        QTRY_VERIFY_WITH_TIMEOUT(done(app), 10000);
    }

    // Everything a busy screen asks at once is refused: the family is signed out once, sees the
    // sign-in page once, and nothing asks again in a loop.
    void unauthorizedStormSignsOutOnce()
    {
        AppWindow app({.retries = true});
        for (const auto &[key, reply] : goodReplies())
            app.service.route(key.first, key.second, ScriptedReply::json(401, R"({"detail": "توکن نامعتبر است."})"));
        int signOuts = 0;
        QObject listener;
        app.context.container().listen(authControllerProvider, &listener, [&](bool signedIn) { signOuts += !signedIn; });
        int loginPages = 0;
        app.show();
        QObject::connect(&app.router(), &platform::router::Router::locationChanged, &listener, [&] {
            loginPages += app.path() == routes::kLogin;
        });
        app.router().push(routes::kCalculator); // the profile and the cities at once, over the home screen's own
        QTRY_COMPARE(app.path(), routes::kLogin);
        QVERIFY(qobject_cast<LoginPage *>(app.page()));
        // Every automatic retry has run: the window's retry policy is the application's without
        // its waits.
        app.settle();
        const int asked = app.service.requestCount();
        QVERIFY(asked >= 3);
        // Each value was asked for once with the token; a screen still watching it may ask once
        // more without, and is refused without a second sign-out.
        std::map<std::pair<QString, bool>, int> perRequest;
        for (const RecordedRequest &r : app.service.requests())
            ++perRequest[{r.apiPath(), r.hasHeader("authorization")}];
        for (const auto &[request, times] : perRequest)
            QVERIFY2(times == 1, qPrintable(request.first));
        app.settle();
        QCOMPARE(app.service.requestCount(), asked);
        QCOMPARE(signOuts, 1);
        QCOMPARE(loginPages, 1);
        QCOMPARE(app.snacks(), 0);
        QCOMPARE(app.root->findChildren<LoginPage *>().size(), 1);
    }
};

} // namespace nestara::test

QTEST_MAIN(nestara::test::BadReplies)
#include "test_bad_replies.moc"
