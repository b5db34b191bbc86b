// Sign-in where the service proves the number, against the real reference service: the code read
// where a person reads it (the operator's terminal with the console sender, the message handed to
// an SMS gateway), a wrong code refused in the service's own words, and the family let in.

#include "app/features/auth/presentation/login_page.h"
#include "tests/e2e/journey_app.h"
#include "tests/server/fake_sms_gateway.h"
#include "tests/server/server_harness.h"

#include <QTemporaryDir>
#include <QTest>

using namespace nestara;
using namespace nestara::test;

// Each test starts a server of its own, since the way the code is sent is chosen when the server
// starts. Each also uses another number, and both end at onboarding because a new family has no
// profile yet.
class TestE2eSignIn : public QObject {
    Q_OBJECT

private slots:
    void theCodeInTheTerminalSignsInANewFamily()
    {
        ServerProcess server;
        QVERIFY2(server.start({QStringLiteral("--sign-in-code"), QStringLiteral("console")}), qPrintable(server.lastError()));
        // Gives the preferences a directory of their own, removed at the end. It is declared
        // before the application so that it outlasts it.
        QTemporaryDir home;
        JourneyApp app(server.baseUrl(), home.filePath(QStringLiteral("preferences.ini")));
        // Passed as a function rather than as text, so the output can be read after the server has
        // printed the code.
        QVERIFY(app.signInWithCode(QStringLiteral("09121110021"), [&server] { return server.standardOutput(); }));
        QVERIFY2(app.reached(routes::kOnboarding), qPrintable(app.location()));
    }

    void aWrongCodeIsRefusedThenTheTextedOneSignsIn()
    {
        // Created first because its port goes into the configuration file that the server is
        // started with.
        FakeSmsGateway gateway;
        QTemporaryDir dir;
        // The key file is readable and writable by its owner alone.
        const QString key = writeFile(dir.filePath(QStringLiteral("gateway.key")), "e2e-key", QFile::ReadOwner | QFile::WriteOwner);
        const QString config = gatewayConfig(dir, QStringLiteral("gateway.json"), formShape(gateway.port()), key);
        ServerProcess server;
        QVERIFY2(server.start({QStringLiteral("--sign-in-code"), QStringLiteral("sms"), QStringLiteral("--sms-gateway"), config}),
                 qPrintable(server.lastError()));
        JourneyApp app(server.baseUrl(), dir.filePath(QStringLiteral("preferences.ini")));
        QVERIFY(app.signIn(QStringLiteral("09121110022")));
        auto *codeField = app.find<platform::widgets::TextField>(QStringLiteral("codeField"));
        QVERIFY(codeField);
        // The message reaches the gateway some time after the number is sent, so the code is empty
        // at first.
        QTRY_VERIFY_WITH_TIMEOUT(!gateway.lastCode().empty(), 10'000);
        const QString code = QString::fromStdString(gateway.lastCode());

        // Picks a code that is certain to differ from the real one: if that is 111111 the test
        // types 222222, and in every other case 111111.
        const QString wrong = code == QStringLiteral("111111") ? QStringLiteral("222222") : QStringLiteral("111111");
        JourneyApp::type(codeField, wrong);
        auto *page = qobject_cast<LoginPage *>(app.router().currentPage());
        QVERIFY(page);
        // The text includes the number of tries left, four after this first mistake, so it depends
        // on no wrong code having been typed before.
        QTRY_COMPARE_WITH_TIMEOUT(page->errorText(), QStringLiteral("کد وارد‌شده درست نیست. ۴ بار دیگر می‌توانید امتحان کنید."), 10'000);
        QCOMPARE(app.location(), QStringLiteral("/login"));

        // The code sent at the start is used again without asking for another: one refusal must
        // not use it up.
        JourneyApp::type(codeField, code);
        QVERIFY2(app.reached(routes::kOnboarding), qPrintable(app.location()));
    }
};

QTEST_MAIN(TestE2eSignIn)
#include "test_e2e_sign_in.moc"
