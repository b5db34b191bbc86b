#include "app/app.h"
#include "app/core/router/app_router.h"
#include "app/core/storage/token_storage.h"
#include "app/features/auth/data/auth_controller.h"
#include "app/features/auth/presentation/login_page.h"
#include "tests/support/app_window.h"
#include "tests/support/fake_service.h"
#include "tests/support/test_helpers.h"

#include "platform/widgets/button.h"
#include "platform/widgets/text_field.h"

#include <QLineEdit>
#include <QTest>

#include <algorithm>

using namespace nestara;
using namespace nestara::test;

namespace {

struct LoginFixture : AppWindow {
    LoginFixture() : AppWindow({.signedIn = false, .size = {1000, 720}}) { show(); }

    LoginPage *page() const { return root->findChild<LoginPage *>(); }
    platform::widgets::TextField *field() const { return page()->findChild<platform::widgets::TextField *>("phoneField"); }
    platform::widgets::Button *button() const { return page()->findChild<platform::widgets::Button *>("loginButton"); }

    void submit(const QString &typed)
    {
        field()->setText(typed);
        QTest::mouseClick(button(), Qt::LeftButton);
    }
};

} // namespace

class TestLoginPage : public QObject {
    Q_OBJECT

private slots:
    void normalisationAndPattern_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("sent");
        QTest::newRow("latin") << "09121234567" << true << "09121234567";
        QTest::newRow("persian digits") << "۰۹۱۲۱۲۳۴۵۶۷" << true << "09121234567";
        QTest::newRow("surrounding spaces") << "  09121234567 \t" << true << "09121234567";
        QTest::newRow("+98") << "+989121234567" << false << "";
        QTest::newRow("no leading zero") << "9121234567" << false << "";
        QTest::newRow("ten digits") << "0912123456" << false << "";
        QTest::newRow("twelve digits") << "091212345678" << false << "";
        QTest::newRow("arabic-indic digits") << "٠٩١٢١٢٣٤٥٦٧" << false << "";
        QTest::newRow("inner space") << "0912 1234567" << false << "";
        QTest::newRow("empty") << "" << false << "";
    }

    void normalisationAndPattern()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QString, sent);
        LoginFixture f;
        f.service.route("POST", "/auth/login", ScriptedReply::json(200, "{\"access_token\": \"t\", \"is_new_user\": false}"));
        QCOMPARE(f.location(), QString("/login"));
        f.submit(typed);
        if (!accepted) {
            QCOMPARE(f.page()->errorText(), LoginPage::kFormatError);
            f.settle();
            QCOMPARE(f.service.requestCount(), 0);
            return;
        }
        QVERIFY(f.service.waitForRequests(1));
        QCOMPARE(f.service.lastRequest().body, QByteArray("{\"phone\":\"") + sent.toUtf8() + "\"}");
    }

    void newAndKnownUsersLandWhereTheyShould_data()
    {
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QString>("expected");
        QTest::newRow("new user") << true << "/onboarding";
        QTest::newRow("known user") << false << "/home";
    }

    void newAndKnownUsersLandWhereTheyShould()
    {
        QFETCH(bool, isNew);
        QFETCH(QString, expected);
        LoginFixture f;
        f.service.route("POST", "/auth/login",
                        ScriptedReply::json(200, QByteArray("{\"access_token\": \"t\", \"is_new_user\": ") + (isNew ? "true" : "false") + "}"));
        f.submit("09121234567");
        QTRY_COMPARE(f.location(), expected);
        QCOMPARE(f.context.container().read(tokenStorageProvider)->read(), std::optional<QString>("t"));
    }

    void busyWhileTheRequestRunsAndTheServerDetailIsShown()
    {
        LoginFixture f;
        f.service.route("POST", "/auth/login", ScriptedReply::delayed(300, 422, "{\"detail\": \"این شماره مسدود است\"}"));
        f.submit("bad");
        QCOMPARE(f.page()->errorText(), LoginPage::kFormatError);
        f.submit("09121234567");
        // A new attempt clears the old error at once, and the button waits with its circle.
        QCOMPARE(f.page()->errorText(), QString());
        QVERIFY(f.page()->isBusy());
        QVERIFY(!f.button()->isEnabled());
        QVERIFY(f.button()->isBusy());
        QTRY_COMPARE(f.page()->errorText(), QString("این شماره مسدود است"));
        QVERIFY(!f.page()->isBusy());
        QVERIFY(f.button()->isEnabled());
        QCOMPARE(f.location(), QString("/login"));
        QCOMPARE(f.field()->text(), QString("09121234567"));
        QVERIFY(!f.context.container().read(tokenStorageProvider)->read());
    }

    void enterSubmits()
    {
        LoginFixture f;
        f.service.route("POST", "/auth/login", ScriptedReply::json(200, "{\"access_token\": \"t\", \"is_new_user\": false}"));
        f.field()->setText("09121234567");
        QTest::keyClick(f.field()->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(f.location(), QString("/home"));
    }

    // Return or a click while a sign-in runs must not sign in again: each would leave a token behind.
    void repeatedSubmissionWhileBusySendsOneRequest()
    {
        LoginFixture f;
        f.service.route("POST", "/auth/login", ScriptedReply::delayed(300, 200, "{\"access_token\": \"t\", \"is_new_user\": false}"));
        f.field()->setText("09121234567");
        QTest::mouseClick(f.button(), Qt::LeftButton);
        QTest::keyClick(f.field()->lineEdit(), Qt::Key_Return);
        QTest::keyClick(f.field()->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(f.location(), QString("/home"));
        f.settle();
        // Home asks for its own data once shown: count the sign-ins only.
        const auto &requests = f.service.requests();
        QCOMPARE(int(std::count_if(requests.begin(), requests.end(),
                                   [](const auto &request) { return request.apiPath() == QStringLiteral("/auth/login"); })),
                 1);
    }

    void unreachableServiceGivesTheConnectionMessage()
    {
        LoginFixture f;
        f.service.route("POST", "/auth/login", ScriptedReply::dropped());
        f.submit("09121234567");
        QTRY_COMPARE(f.page()->errorText(), QString("ارتباط با سرور برقرار نشد. اتصال اینترنت را بررسی کنید."));
    }
};

QTEST_MAIN(TestLoginPage)
#include "test_login_page.moc"
