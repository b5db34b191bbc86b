// Faults as a family meets them, against the real reference service: the service stops in the
// middle of a session, every screen that loads says so in a sentence, and once the service is back
// the screen recovers without a restart of the application: by "تلاش دوباره", or on the club
// screen (which has no retry button) by F5, as by pulling the list down. And what the family has
// seen stays with it: started again while the service is down, every screen it visited shows what
// it showed, and its last plan opens and saves as PDF.

#include "tests/e2e/journey_app.h"

#include "app/core/network/api_providers.h"
#include "app/core/network/error_message.h"
#include "app/core/network/request_failure.h"
#include "tests/server/server_harness.h"

#include "app/features/solver/presentation/plan_page.h"

#include "platform/widgets/text.h"
#include "platform/widgets/text_field.h"

#include <QFileDialog>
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

bool anyShownLoading(JourneyApp &app)
{
    QWidget *page = app.router().currentPage();
    const auto loading = page ? page->findChildren<QWidget *>(QStringLiteral("async_loading")) : QList<QWidget *>();
    return std::any_of(loading.begin(), loading.end(), [page](QWidget *w) { return w->isVisibleTo(page); });
}

// The texts the current page shows, once it has stopped loading and nothing it asked of the
// service is still on its way (15 s at most): a value still coming (the family's city) shows a
// placeholder until it arrives.
QStringList shownTexts(JourneyApp &app)
{
    QWidget *page = nullptr;
    [[maybe_unused]] const bool settled = QTest::qWaitFor(
        [&] {
            page = app.router().currentPage();
            return page && app.container().read(apiClientProvider)->requestsInFlight() == 0 && !anyShownLoading(app);
        },
        15000);
    QStringList texts;
    if (page)
        for (const platform::widgets::Text *text : page->findChildren<platform::widgets::Text *>())
            if (text->isVisibleTo(page) && !text->text().isEmpty())
                texts << text->text();
    return texts;
}

// Whether the current page shows an error view now (no waiting for one to come).
bool showsAnError(JourneyApp &app)
{
    QWidget *page = app.router().currentPage();
    const auto errors = page ? page->findChildren<QWidget *>(QStringLiteral("async_error")) : QList<QWidget *>();
    return std::any_of(errors.begin(), errors.end(), [page](QWidget *e) { return e->isVisibleTo(page); });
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

        // F5 asks again for what failed; a view still on its first request is waited for. The
        // family presses it once every part of the screen has given up, as it sees them.
        if (!hasRetry)
            QTRY_VERIFY_WITH_TIMEOUT(!anyShownLoading(app), 15000);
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
    void whatWasSeenStaysThroughAnOutage()
    {
        ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.lastError()));
        QTemporaryDir home;
        const QString preferences = home.filePath(QStringLiteral("preferences.ini"));
        {
            TestContext seed(TestContext::Options{.token = knownFamily(server.port()), .preferencesPath = preferences});
        }
        ApiSession session(server.port());
        session.login("09121230002");
        const Json journey = session.get("/journey").body;
        QVERIFY(journey.contains("stages") && !journey["stages"].empty());
        const std::string stage = journey["stages"][0]["key"].get<std::string>();
        const QStringList visits = {QStringLiteral("/home"),     QStringLiteral("/family"),   QStringLiteral("/solver"),
                                    QStringLiteral("/services"), QStringLiteral("/benefits"), QStringLiteral("/journey"),
                                    QStringLiteral("/journey/") + QString::fromStdString(stage),
                                    QStringLiteral("/learn"),    QStringLiteral("/stories"),  QStringLiteral("/market"),
                                    QStringLiteral("/club")};
        std::map<QString, QStringList> seen;
        {
            JourneyApp app(server.baseUrl(), preferences);
            QVERIFY(app.reached(routes::kHome));
            for (const QString &location : visits) {
                app.router().go(location);
                QVERIFY(app.reached(location));
                seen[location] = shownTexts(app);
                QVERIFY2(!showsAnError(app), qPrintable(location));
            }
            app.router().go(routes::kSolver);
            JourneyApp::type(app.find<platform::widgets::TextField>(QStringLiteral("concernField"))->editor(),
                             QStringLiteral("هزینه مهد کودک زیاد است"));
            JourneyApp::click(app.find<QAbstractButton>(QStringLiteral("solveButton")));
            QVERIFY(app.reached(routes::kPlan));
        }

        QCOMPARE(server.stop(), 0);
        JourneyApp app(server.baseUrl(), preferences);
        QVERIFY(app.reached(routes::kHome));
        for (const QString &location : visits) {
            app.router().go(location);
            QVERIFY(app.reached(location));
            for (const QString &text : seen[location])
                QTRY_VERIFY2(shownTexts(app).contains(text), qPrintable(location + QStringLiteral(": ") + text));
            QVERIFY2(!showsAnError(app), qPrintable(location));
            if (location != routes::kHome)
                QVERIFY2(app.find(QStringLiteral("last_known_banner")), qPrintable(location));
        }

        app.router().go(routes::kSolver);
        JourneyApp::click(app.find<QAbstractButton>(QStringLiteral("lastPlanTile")));
        QVERIFY(app.reached(routes::kPlan));
        auto *plan = qobject_cast<PlanPage *>(app.router().currentPage());
        QVERIFY(plan && plan->plan() && !plan->plan()->actions().empty());
        JourneyApp::click(app.find<QAbstractButton>(QStringLiteral("savePdfButton")));
        QFileDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = plan->findChild<QFileDialog *>(QStringLiteral("savePdfDialog"))));
        dialog->selectFile(home.filePath(QStringLiteral("plan")));
        QMetaObject::invokeMethod(dialog, "accept");
        QTRY_VERIFY(QFileInfo::exists(home.filePath(QStringLiteral("plan.pdf"))));
        QFile pdf(home.filePath(QStringLiteral("plan.pdf")));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QCOMPARE(pdf.read(5), QByteArray("%PDF-"));
    }
};

} // namespace nestara::test

QTEST_MAIN(nestara::test::ServiceFaults)
#include "test_service_faults.moc"
