// A slow service: every reply comes 1.5 s late. Each action that sends shows its busy state while
// the reply is pending, sends nothing more when pressed again (or Return again), shows its result
// once, and the window goes on taking input and a palette switch meanwhile.

#include "app/core/theme/app_palette.h"
#include "app/core/theme/theme_controller.h"
#include "tests/app/served_screens.h"

#include <QCoreApplication>

Q_DECLARE_METATYPE(nestara::test::ScreenCase)

namespace nestara::test {

namespace {

constexpr int kSlowMs = 1500;

// Refreshing the club (F5, as pulling the list down) reloads the card and the offers.
ScreenCase clubRefresh()
{
    return {"club refresh", "GET", "/club/card", FailureShows::LoadErrorNoRetry, screens::opens("/club"),
            [](AppWindow &app) { app.pressOnPage(Qt::Key_F5); }, nullptr, nullptr, nullptr,
            [](AppWindow &app) { return app.count("GET", "/club/card") == 2 && !app.loading() && app.errors().isEmpty(); }};
}

bool showsBusy(QWidget *widget)
{
    auto *button = qobject_cast<platform::widgets::ButtonBase *>(widget);
    return button && (button->isBusy() || !button->isEnabled());
}

// Typing that goes through the event queue, as a key pressed by the family does.
void postTyping(QWidget *editor, const QString &text)
{
    for (const QChar c : text) {
        QCoreApplication::postEvent(editor, new QKeyEvent(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c)));
        QCoreApplication::postEvent(editor, new QKeyEvent(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c)));
    }
}

QCoro::Task<> choosePalette(platform::state::Container &container, QString id)
{
    auto choosing = container.notifier(themeControllerProvider)->select(std::move(id));
    co_await std::move(choosing);
}

} // namespace

class SlowService : public QObject {
    Q_OBJECT

private slots:
    void sendingWaitsOnceAndTheWindowResponds_data()
    {
        QTest::addColumn<ScreenCase>("screen");
        for (const ScreenCase &screen : sendingScreens())
            QTest::newRow(screen.name) << screen;
        QTest::newRow("club refresh") << clubRefresh();
    }

    void sendingWaitsOnceAndTheWindowResponds()
    {
        QFETCH(ScreenCase, screen);
        AppWindow app({.signedIn = screen.apiPath != QLatin1String("/auth/login")});
        app.service.setExtraDelay(kSlowMs);
        app.show();
        QVERIFY(screen.reach(app));
        const int before = app.count(screen.method, screen.apiPath);

        screen.send(app);
        QTRY_COMPARE(app.count(screen.method, screen.apiPath), before + 1);
        if (screen.busy)
            QVERIFY(showsBusy(screen.busy(app)));
        // Pressed again, and Return again, while the reply is pending.
        screen.send(app);
        if (screen.sendByKey)
            screen.sendByKey(app);

        // The window goes on: typed keys and a palette switch arrive through the event loop.
        if (screen.typed) {
            platform::widgets::TextField *field = screen.typed(app);
            const QString typed = field->text() + QStringLiteral("۱");
            postTyping(field->editor(), QStringLiteral("۱"));
            QTRY_COMPARE(field->text(), typed);
        }
        const QString palette = appPalettes.back().id.toString();
        choosePalette(app.context.container(), palette);
        QTRY_COMPARE(app.context.container().read(themeControllerProvider), palette);

        // All that happened while the reply was still on its way.
        QVERIFY(!screen.done(app));
        if (screen.busy)
            QVERIFY(showsBusy(screen.busy(app)));
        const int sent = before + (screen.singleFlight ? 1 : 2);
        QTRY_COMPARE(app.count(screen.method, screen.apiPath), sent);

        QTRY_VERIFY_WITH_TIMEOUT(screen.done(app), 4 * kSlowMs + 5000);
        app.settle();
        QVERIFY(screen.done(app));
        QCOMPARE(app.count(screen.method, screen.apiPath), sent);
    }
};

} // namespace nestara::test

QTEST_MAIN(nestara::test::SlowService)
#include "test_slow_service.moc"
