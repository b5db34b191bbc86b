/*
 * Drives the sign-in screen inside a signed-out application over a fake service, from the phone
 * number to the stored token and the page that follows. A number goes to /auth/login, which either
 * answers 200 with a token or 202 with the terms of a texted code; in the second case the code
 * goes to /auth/verify. LoginFixture opens the window and wraps the typing, while the free helpers
 * count and read the recorded requests by path. A test has to script a route before the action
 * that uses it, because a complete code is sent without any button. Since the next page sends
 * requests of its own, tests that have left the login page look requests up by path and not by
 * position.
 */
#include "app/app.h"
#include "app/core/router/app_router.h"
#include "app/core/storage/token_storage.h"
#include "app/features/auth/data/auth_controller.h"
#include "app/features/auth/presentation/code_entry.h"
#include "app/features/auth/presentation/login_page.h"
#include "tests/support/app_window.h"
#include "tests/support/fake_service.h"
#include "tests/support/test_helpers.h"

#include "platform/widgets/button.h"
#include "platform/widgets/text.h"
#include "platform/widgets/text_field.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <algorithm>

using namespace nestara;
using namespace nestara::test;

namespace {

// The body that goes with a 202. The seconds are spliced in before the closing brace, so
// codeSent(2) ends in "resend_after": 2}. The code_length of 6 is what the messages and the
// automatic sending in the tests below rely on.
QByteArray codeSent(int resendAfter) { return QByteArray(R"({"code_sent": true, "code_length": 6, "expires_in": 600, "resend_after": )") + QByteArray::number(resendAfter) + "}"; }

// Compares the path only, not the method or body, so a number sent and then sent again for a new
// code gives 2 for /auth/login.
int requestsTo(const FakeService &service, const QString &path)
{
    const auto &requests = service.requests();
    return int(std::count_if(requests.begin(), requests.end(), [&path](const auto &request) { return request.apiPath() == path; }));
}

// Home asks for its own data once shown: the sign-in's request is the last one to its path.
QByteArray lastBodyTo(const FakeService &service, const QString &path)
{
    const auto &requests = service.requests();
    // Searches from the newest request backwards, so a repeated attempt hides the earlier ones to
    // the same path.
    const auto last = std::find_if(requests.rbegin(), requests.rend(), [&path](const auto &request) { return request.apiPath() == path; });
    // Without a request to the path the body is empty, which makes the caller's comparison fail
    // and avoids dereferencing the end.
    return last != requests.rend() ? last->body : QByteArray();
}

// A signed-out window with the login page in it. The accessors search the widget tree anew on each
// call and do not test for null, so they are for use while the login page exists.
struct LoginFixture : AppWindow {
    // Shown at once, because tests check visibility and focus, which a hidden window would not
    // have.
    LoginFixture() : AppWindow({.signedIn = false, .size = {1000, 720}}) { show(); }

    LoginPage *page() const { return root->findChild<LoginPage *>(); }
    platform::widgets::TextField *field() const { return page()->findChild<platform::widgets::TextField *>("phoneField"); }
    platform::widgets::Button *button() const { return page()->findChild<platform::widgets::Button *>("loginButton"); }

    // Replaces whatever the field held and presses the button, so it can be called again for a
    // second attempt.
    void submit(const QString &typed)
    {
        field()->setText(typed);
        QTest::mouseClick(button(), Qt::LeftButton);
    }

    CodeEntry *codeEntry() const { return page()->findChild<CodeEntry *>(); }
    QLineEdit *codeLine() const { return codeEntry()->field()->lineEdit(); }
    // Typed key by key, as a keyboard with any digits would (QTest::keyClicks takes Latin only).
    void typeCode(const QString &text) const
    {
        for (const QChar c : text) {
            // The character travels as the event's text and the key code stays unknown, so Persian
            // digits arrive as a keyboard layout would deliver them. sendEvent is synchronous:
            // after typeCode returns, the field has handled the last character.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(codeLine(), &press);
        }
    }
    QString shown(const char *name) const { return page()->findChild<platform::widgets::Text *>(name)->text(); }

    // Sends the number to a service that asks for a code, and waits for the code step.
    void reachCodeStep(int resendAfter = 60)
    {
        // The 202 is what leads to the code step; a 200 with a token signs in directly. A short
        // resendAfter lets a test wait for the countdown.
        service.route("POST", "/auth/login", ScriptedReply::json(202, codeSent(resendAfter)));
        // Typed in Persian digits on purpose: later checks find the Latin form in the request and
        // the Persian form on screen.
        submit("۰۹۱۲۱۲۳۴۵۶۷");
        QTRY_VERIFY(page()->isAskingForCode());
    }
};

} // namespace

class TestLoginPage : public QObject {
    Q_OBJECT

private slots:
    // An accepted number is eleven digits starting with 09, in Latin or Persian digits, and
    // surrounding spaces are dropped. Nothing else is repaired: +98 is not turned into a zero and
    // an inner space is not removed.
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
        // Refused for the number, although the code step reads the same digits, as the rows for
        // codeIn show.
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
            // The format is checked on the page itself, so the error is there right after the
            // click.
            QCOMPARE(f.page()->errorText(), LoginPage::kFormatError);
            // Settles before counting, so that a request sent late would still be seen.
            f.settle();
            QCOMPARE(f.service.requestCount(), 0);
            return;
        }
        QVERIFY(f.service.waitForRequests(1));
        // The body is compared byte for byte: the three accepted rows differ on screen but must
        // send the same digits.
        QCOMPARE(f.service.lastRequest().body, QByteArray("{\"phone\":\"") + sent.toUtf8() + "\"}");
    }

    void newAndKnownUsersLandWhereTheyShould_data()
    {
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QString>("expected");
        QTest::newRow("new user") << true << "/onboarding";
        QTest::newRow("known user") << false << "/home";
    }

    // The is_new_user flag of the reply alone decides the destination. In both cases the token
    // must be readable from storage once the location has changed.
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
        // The 300 ms leave time to look at the busy state before the refusal comes.
        f.service.route("POST", "/auth/login", ScriptedReply::delayed(300, 422, "{\"detail\": \"این شماره مسدود است\"}"));
        // Leaves a format error behind without sending anything, so that the next attempt has an
        // old error to clear.
        f.submit("bad");
        QCOMPARE(f.page()->errorText(), LoginPage::kFormatError);
        f.submit("09121234567");
        // A new attempt clears the old error at once, and the button waits with its circle.
        QCOMPARE(f.page()->errorText(), QString());
        QVERIFY(f.page()->isBusy());
        QVERIFY(!f.button()->isEnabled());
        QVERIFY(f.button()->isBusy());
        // The service's own sentence is shown as it came. The checks after it make sure a refusal
        // leaves the page ready for another try: button enabled, number kept, no token stored.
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
        // Return is sent to the inner line edit, the widget that has the typing focus, and has to
        // do what the button does.
        QTest::keyClick(f.field()->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(f.location(), QString("/home"));
    }

    // Return or a click while a sign-in runs must not sign in again: each would leave a token behind.
    void repeatedSubmissionWhileBusySendsOneRequest()
    {
        LoginFixture f;
        // The delay keeps the first sign-in running while both Return keys arrive.
        f.service.route("POST", "/auth/login", ScriptedReply::delayed(300, 200, "{\"access_token\": \"t\", \"is_new_user\": false}"));
        f.field()->setText("09121234567");
        QTest::mouseClick(f.button(), Qt::LeftButton);
        QTest::keyClick(f.field()->lineEdit(), Qt::Key_Return);
        QTest::keyClick(f.field()->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(f.location(), QString("/home"));
        // Counting right after the change of page could miss a second sign-in still on its way.
        f.settle();
        // Home asks for its own data once shown: count the sign-ins only.
        QCOMPARE(requestsTo(f.service, "/auth/login"), 1);
    }

    void unreachableServiceGivesTheConnectionMessage()
    {
        LoginFixture f;
        // There is no reply and so no detail to quote; the page has to fall back on its own
        // wording.
        f.service.route("POST", "/auth/login", ScriptedReply::dropped());
        f.submit("09121234567");
        QTRY_COMPARE(f.page()->errorText(), QString("ارتباط با سرور برقرار نشد. اتصال اینترنت را بررسی کنید."));
    }

    // Digits of the three scripts become Latin. Pieces separated by spaces are joined, so "48 ۲۹
    // ١٣" gives 482913, and a seventh digit is cut off. In a whole message the six-digit group
    // counts, not the eleven digits of a phone number or the repeated code at the end. Fewer
    // digits are returned as they are, which lets a half-typed code stay in the field.
    void theCodeIsReadFromWhatIsTypedOrPasted_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code");
        QTest::newRow("latin") << "482913" << "482913";
        QTest::newRow("persian") << "۴۸۲۹۱۳" << "482913";
        QTest::newRow("arabic-indic") << "٤٨٢٩١٣" << "482913";
        QTest::newRow("mixed, spaced") << "48 ۲۹ ١٣" << "482913";
        QTest::newRow("too many digits") << "4829137" << "482913";
        QTest::newRow("part of it") << "482" << "482";
        QTest::newRow("the message") << "کد ورود شما به نستارا: 482913\nاین کد را به کسی ندهید.\n\n@localhost #482913" << "482913";
        QTest::newRow("message naming the number") << "کد ۴۸۲۹۱۳ برای 09121234567" << "482913";
        QTest::newRow("letters only") << "abc" << "";
        QTest::newRow("letters and a short number") << "کد: 12" << "12";
    }

    void theCodeIsReadFromWhatIsTypedOrPasted()
    {
        QFETCH(QString, typed);
        QFETCH(QString, code);
        // Called without a page or service: the reading of a code depends on the text and the
        // expected length only.
        QCOMPARE(CodeEntry::codeIn(typed, 6), code);
    }

    // The number goes first; the code step names it, and the code typed in any digits is sent by
    // itself once complete.
    void aCodeAskedForIsSentOnceCompleteAndSignsIn()
    {
        LoginFixture f;
        f.reachCodeStep();
        // The page is still the login page, so the last request is the sign-in's own and need not
        // be searched by path.
        QCOMPARE(f.service.lastRequest().body, QByteArray(R"({"phone":"09121234567"})"));
        QVERIFY(!f.field()->isVisible());
        QVERIFY(f.codeEntry()->isVisible());
        QCOMPARE(f.shown("loginHeading"), QString("کد پیامک‌شده را وارد کنید"));
        QCOMPARE(f.shown("loginExplanation"), QString("کد ۶ رقمی به شماره ۰۹۱۲۱۲۳۴۵۶۷ پیامک شد."));
        QCOMPARE(f.button()->text(), QString("تأیید و ورود"));
        // The focus moves along with the step, so the user can type the code without clicking
        // first.
        QCOMPARE(QApplication::focusWidget(), f.codeLine());
        QCOMPARE(f.location(), QString("/login"));

        // Scripted before the digits are typed, as the sixth one sends the code by itself.
        f.service.route("POST", "/auth/verify", ScriptedReply::json(200, R"({"access_token": "t", "is_new_user": true})"));
        // Five of the six digits: the field shows them, but nothing may be sent yet, even after
        // settling.
        f.typeCode("۴۸۲۹۱");
        QCOMPARE(f.codeLine()->text(), QString("۴۸۲۹۱"));
        f.settle();
        QCOMPARE(requestsTo(f.service, "/auth/verify"), 0);
        // A Latin digit completes a code begun in Persian. The field shows it as ۳ like the rest,
        // while the request carries 482913 in Latin digits.
        f.typeCode("3");
        QCOMPARE(f.codeLine()->text(), QString("۴۸۲۹۱۳"));
        QTRY_COMPARE(f.location(), QString("/onboarding"));
        QCOMPARE(lastBodyTo(f.service, "/auth/verify"), QByteArray(R"({"phone":"09121234567","code":"482913"})"));
        QCOMPARE(f.context.container().read(tokenStorageProvider)->read(), std::optional<QString>("t"));
    }

    void aPastedMessageGivesItsCode()
    {
        LoginFixture f;
        f.reachCodeStep();
        f.service.route("POST", "/auth/verify", ScriptedReply::json(200, R"({"access_token": "t", "is_new_user": false})"));
        // The message holds the code twice and other text around it; 507311 has to be taken once
        // and sent without Return.
        QGuiApplication::clipboard()->setText("کد ورود شما به نستارا: 507311\nاین کد را به کسی ندهید.\n\n@localhost #507311");
        QTest::keySequence(f.codeLine(), QKeySequence::Paste);
        QTRY_COMPARE(f.location(), QString("/home"));
        QCOMPARE(lastBodyTo(f.service, "/auth/verify"), QByteArray(R"({"phone":"09121234567","code":"507311"})"));
    }

    // The service's sentence is shown where the code is typed, and the refused code is selected so
    // the next digits replace it; an incomplete code is never sent.
    void refusalsAreShownInlineAndTheCodeCanBeRetyped()
    {
        LoginFixture f;
        f.reachCodeStep();
        // Return on an empty code is answered by the page itself, so the request count stays at 0.
        QTest::keyClick(f.codeLine(), Qt::Key_Return);
        QCOMPARE(f.page()->errorText(), QString("کد ۶ رقمی پیامک‌شده را کامل وارد کنید."));
        f.settle();
        QCOMPARE(requestsTo(f.service, "/auth/verify"), 0);

        f.service.route("POST", "/auth/verify",
                        ScriptedReply::delayed(200, 401, R"({"detail": "کد واردشده درست نیست. ۴ بار دیگر می‌توانید امتحان کنید.", "attempts_left": 4})"));
        // The sixth digit sends the code, so the page is already busy when typeCode returns.
        f.typeCode("111111");
        QVERIFY(f.page()->isBusy());
        // One request at a time: neither Return nor another code nor the number while it runs.
        QVERIFY(!f.codeEntry()->changeNumberButton()->isEnabled());
        QVERIFY(!f.codeEntry()->resendButton()->isEnabled());
        QTest::keyClick(f.codeLine(), Qt::Key_Return);
        QTRY_COMPARE(f.page()->errorText(), QString("کد واردشده درست نیست. ۴ بار دیگر می‌توانید امتحان کنید."));
        // The Return pressed during the request was dropped, not queued for later.
        QCOMPARE(requestsTo(f.service, "/auth/verify"), 1);
        QVERIFY(f.codeEntry()->changeNumberButton()->isEnabled());
        QVERIFY(!f.context.container().read(tokenStorageProvider)->read());

        // Exchanged before retyping, or the new code would meet the refusal again.
        f.service.route("POST", "/auth/verify", ScriptedReply::json(200, R"({"access_token": "t", "is_new_user": false})"));
        // The first 2 replaces the selected 111111 and the sixth sends 222222. Without the
        // selection the new digits would meet a field that is already full.
        f.typeCode("222222");
        QTRY_COMPARE(f.location(), QString("/home"));
        QCOMPARE(lastBodyTo(f.service, "/auth/verify"), QByteArray(R"({"phone":"09121234567","code":"222222"})"));
    }

    void theCodeStepNeedsTheService()
    {
        LoginFixture f;
        f.reachCodeStep();
        f.service.route("POST", "/auth/verify", ScriptedReply::dropped());
        f.typeCode("123456");
        QTRY_COMPARE(f.page()->errorText(), QString("ارتباط با سرور برقرار نشد. اتصال اینترنت را بررسی کنید."));
        // A lost connection keeps the code step open, so the user does not have to start again
        // from the number.
        QVERIFY(f.page()->isAskingForCode());
    }

    // Another code may be asked for when the service allows it, for the number it was sent to.
    void resendCountsDownThenAsksForTheSameNumber()
    {
        LoginFixture f;
        // Two seconds instead of the default 60, shown as ۰:۰۲ on the button.
        f.reachCodeStep(2);
        auto *resend = f.codeEntry()->resendButton();
        QVERIFY(!resend->isEnabled());
        QCOMPARE(resend->text(), QString("ارسال دوباره پس از ۰:۰۲"));
        // The 4000 ms leave room beyond the two-second countdown.
        QTRY_VERIFY_WITH_TIMEOUT(resend->isEnabled(), 4000);
        QCOMPARE(resend->text(), QString("ارسال دوباره"));

        f.field()->setText("09350000000"); // hidden: what counts is the number the code went to
        // A partial code that the resend has to clear, since digits of an old code are of no use
        // with a new one.
        f.typeCode("12");
        QTest::mouseClick(resend, Qt::LeftButton);
        // The first request came from reachCodeStep and the second from the resend button.
        QTRY_COMPARE(requestsTo(f.service, "/auth/login"), 2);
        QCOMPARE(f.service.lastRequest().body, QByteArray(R"({"phone":"09121234567"})"));
        QTRY_COMPARE(f.shown("loginExplanation"), QString("کد ۶ رقمی تازه‌ای به شماره ۰۹۱۲۱۲۳۴۵۶۷ پیامک شد."));
        QCOMPARE(f.codeLine()->text(), QString());
        // The second 202 carries the same two seconds, so the countdown starts over.
        QVERIFY(!resend->isEnabled());

        f.service.route("POST", "/auth/login", ScriptedReply::json(429, R"({"detail": "برای دریافت کد تازه کمی صبر کنید."})"));
        QTRY_VERIFY_WITH_TIMEOUT(resend->isEnabled(), 4000);
        QTest::mouseClick(resend, Qt::LeftButton);
        QTRY_COMPARE(f.page()->errorText(), QString("برای دریافت کد تازه کمی صبر کنید."));
        // A refused resend shows the reason but leaves the code step, as the code sent before may
        // still be typed.
        QVERIFY(f.page()->isAskingForCode());
    }

    void changingTheNumberKeepsIt()
    {
        LoginFixture f;
        f.reachCodeStep();
        QTest::mouseClick(f.codeEntry()->changeNumberButton(), Qt::LeftButton);
        QVERIFY(!f.page()->isAskingForCode());
        QVERIFY(f.field()->isVisible());
        QVERIFY(!f.codeEntry()->isVisible());
        // The number returns as it was typed, in Persian digits, and not in the Latin form that
        // was sent.
        QCOMPARE(f.field()->text(), QString("۰۹۱۲۱۲۳۴۵۶۷"));
        QCOMPARE(f.shown("loginHeading"), QString("ورود یا ثبت‌نام"));
        QCOMPARE(f.button()->text(), QString("ورود"));
        QCOMPARE(QApplication::focusWidget(), f.field()->lineEdit());

        // This time the reply is a 200 with a token, so the changed number signs in without a code
        // step.
        f.service.route("POST", "/auth/login", ScriptedReply::json(200, R"({"access_token": "t", "is_new_user": false})"));
        f.submit("09351234567");
        QTRY_COMPARE(f.location(), QString("/home"));
        QCOMPARE(lastBodyTo(f.service, "/auth/login"), QByteArray(R"({"phone":"09351234567"})"));
    }
};

QTEST_MAIN(TestLoginPage)
#include "test_login_page.moc"
