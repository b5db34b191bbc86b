// Faults as a family meets them, against the real reference service: the service stops in the
// middle of a session, every screen that loads says so in a sentence, and once the service is back
// the screen recovers without a restart of the application: by "تلاش دوباره", or on the club
// screen (which has no retry button) by F5, as by pulling the list down.

#include "tests/e2e/journey_app.h"

#include "app/core/network/error_message.h"
#include "app/core/network/request_failure.h"
#include "tests/server/server_harness.h"

#include "platform/widgets/text.h"

#include <QTemporaryDir>

namespace nestara::test {

namespace {

// A family with a name and a profile, signed in over the wire; its token.
QString knownFamily(int port)
{
    ApiSession session(port);
    session.login("09121230001");
    session.patch("/me", Json{{"name", "مهسا"}});
    session.put("/me/family", sampleProfile(1));
    return QString::fromStdString(*session.token());
}

QString shownError(JourneyApp &app)
{
    auto *message = app.find<platform::widgets::Text>(QStringLiteral("async_error_message"));
    return message ? message->text() : QString();
}

} // namespace

class ServiceFaults : public QObject {
    Q_OBJECT

private slots:
    void aStoppedServiceIsToldAndRetryRecovers_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("hasRetry");
        for (const char *location : {"/solver", "/services", "/benefits", "/journey", "/learn", "/stories", "/market"})
            QTest::newRow(location) << QString::fromLatin1(location) << true;
        QTest::newRow("/club") << QStringLiteral("/club") << false;
    }

    void aStoppedServiceIsToldAndRetryRecovers()
    {
        QFETCH(QString, location);
        QFETCH(bool, hasRetry);
        ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.lastError()));
        const int port = server.port();
        QTemporaryDir home;
        const QString preferences = home.filePath(QStringLiteral("preferences.ini"));
        {
            TestContext seed(TestContext::Options{.token = knownFamily(port), .preferencesPath = preferences});
        }
        JourneyApp app(server.baseUrl(), preferences);
        QVERIFY(app.reached(routes::kHome));

        QCOMPARE(server.stop(), 0);
        app.router().go(location);
        const QString connectionSentence =
            errorMessage(std::make_exception_ptr(RequestFailure(RequestFailure::Kind::ConnectionError)));
        QTRY_COMPARE_WITH_TIMEOUT(shownError(app), connectionSentence, 15000);
        if (hasRetry) {
            auto *retry = app.find<QAbstractButton>(QStringLiteral("async_retry"));
            QVERIFY(retry);
            QCOMPARE(retry->text(), QStringLiteral("تلاش دوباره"));
        }

        QVERIFY2(server.start({QStringLiteral("--listen"), QStringLiteral("127.0.0.1:%1").arg(port)}),
                 qPrintable(server.lastError()));
        QCOMPARE(server.port(), port);
        if (!hasRetry) {
            app.router().currentPage()->setFocus();
            QTest::keyClick(app.router().currentPage(), Qt::Key_F5);
            QTRY_VERIFY_WITH_TIMEOUT(shownError(app).isEmpty(), 15000);
            return;
        }
        // Every failed view of the screen is retried, as the family would press each one it sees.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QWidget *page = app.router().currentPage();
                const auto buttons = page->findChildren<QAbstractButton *>(QStringLiteral("async_retry"));
                for (QAbstractButton *button : buttons)
                    if (button->isVisibleTo(page) && button->isEnabled())
                        JourneyApp::click(button);
                return buttons.isEmpty() || std::none_of(buttons.begin(), buttons.end(), [page](QAbstractButton *b) {
                           return b->isVisibleTo(page);
                       });
            }(),
            15000);
        QCOMPARE(app.location().section(QLatin1Char('?'), 0, 0), location);
    }
};

} // namespace nestara::test

QTEST_MAIN(nestara::test::ServiceFaults)
#include "test_service_faults.moc"
