// A new family's first walk against the real reference service: sign in with a new number,
// complete onboarding, land home, see the profile on the family page, edit the rent, and find the
// new rent again after the application starts afresh.

#include "app/app.h"
#include "app/core/router/app_router.h"
#include "app/core/storage/token_storage.h"
#include "app/features/family/presentation/family_cards.h"
#include "app/features/family/presentation/family_form.h"
#include "tests/server/server_harness.h"
#include "tests/support/test_helpers.h"

#include "platform/widgets/button.h"
#include "platform/widgets/dropdown.h"
#include "platform/widgets/segmented_button.h"
#include "platform/widgets/text.h"
#include "platform/widgets/text_field.h"

#include <QTest>

#include <memory>

using namespace platform::widgets;

namespace nestara::test {

namespace {

// The application over one provider container, as a start of the program would build it.
struct RunningApp {
    // Holds one run of the program. context is declared before root because the application is
    // built over its container, and members are constructed in declaration order. Ending the scope
    // of a RunningApp ends that run, which is how the test gets its fresh start.
    TestContext context;
    std::unique_ptr<NestaraApp> root;

    RunningApp(const QString &baseUrl, std::optional<QString> token)
        : context(TestContext::Options{.baseUrl = baseUrl, .token = std::move(token)})
    {
        root = std::make_unique<NestaraApp>(context.container());
        root->resize(1100, 800);
        root->show();
    }
    // Takes the window down first, while the container it was built over still exists.
    ~RunningApp() { root.reset(); }

    platform::router::Router &router() { return *context.container().read(routerProvider); }
    // Searches by object name and type under the current page alone, so a widget of the same name
    // elsewhere in the window is not found. The result is null while there is no page or no match,
    // which lets a QTRY_ macro poll it. Wait for the page before dereferencing it.
    template <typename T = QWidget>
    T *find(const char *name)
    {
        QWidget *page = router().currentPage();
        return page ? page->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    }
    // Gives the text shown in one row of the family card. An empty string means that the card or
    // the row is not there yet, so a QTRY_COMPARE keeps polling. A row that does exist must
    // contain a Text named "value".
    QString row(const char *name)
    {
        auto *card = find<FamilyProfileCard>("familyProfileCard");
        auto *row = card ? card->findChild<QWidget *>(QString::fromLatin1(name)) : nullptr;
        return row ? row->findChild<Text *>(QStringLiteral("value"))->text() : QString();
    }
};

// Replaces the whole text in one step without key events, so an earlier value such as the old rent
// needs no clearing first.
void retype(TextField *field, const QString &text)
{
    field->setText(text);
}

} // namespace

class FamilyEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void newFamilyOnboardsAndEditsTheRent()
    {
        // Declared outside the inner scope so that both runs of the application speak to the same
        // service and its data.
        ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.lastError()));
        const QString baseUrl = server.baseUrl();
        // token and city carry the stored sign-in and the chosen city from the first run to the
        // second, after the first application is gone.
        std::optional<QString> token;
        QString city;
        {
            // With no token the run starts signed out, so the router is expected to settle on the
            // login page.
            RunningApp app(baseUrl, std::nullopt);
            QTRY_COMPARE(app.router().currentLocation(), QString("/login"));
            app.find<TextField>("phoneField")->setText(QStringLiteral("۰۹۱۲۷۷۷۶۶۵۵"));
            QTest::mouseClick(app.find<Button>("loginButton"), Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(app.router().currentLocation(), QString("/onboarding"), 10000);

            QTRY_VERIFY_WITH_TIMEOUT(app.find<FamilyForm>("familyForm"), 10000);
            auto *form = app.find<FamilyForm>("familyForm");
            QTRY_VERIFY(form->height() >= form->sizeHint().height()); // laid out before the first click
            retype(app.find<TextField>("nameField"), QStringLiteral("نگار"));
            QTest::mouseClick(app.find<SegmentedButton>("genderSegments")->segment(0), Qt::LeftButton);
            auto *cities = app.find<Dropdown>("cityChoice");
            // The Down key below moves from the first city to the second, so at least two must be
            // listed.
            QVERIFY(cities->count() > 1);
            cities->setFocus();
            QTest::keyClick(cities, Qt::Key_Down); // the second city
            city = cities->currentText();
            auto *stage = app.find<Dropdown>("stageChoice");
            stage->setFocus();
            QTest::keyClick(stage, Qt::Key_Down); // preparation
            // One click is one child, which the family page must show as "۱".
            QTest::mouseClick(app.find<QWidget>("moreChildren"), Qt::LeftButton);
            // The two amounts are written differently on purpose of coverage: Persian digits with
            // separators here, plain Latin digits for the housing cost. The service and the form
            // must read both as numbers.
            retype(app.find<TextField>("incomeField"), QStringLiteral("۳۰,۰۰۰,۰۰۰"));
            retype(app.find<TextField>("housingCostField"), QStringLiteral("12000000"));
            QTest::mouseClick(form->saveButton(), Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(app.router().currentLocation(), QString("/home"), 10000);

            app.router().go(routes::kFamily);
            // Waiting for the stage and the city lets the profile arrive. The rows after them are
            // then compared at once.
            QTRY_COMPARE_WITH_TIMEOUT(app.row("stageRow"), QString("آمادگی خانواده"), 10000);
            QTRY_COMPARE(app.row("cityRow"), city);
            QCOMPARE(app.row("childrenRow"), QString("۱"));
            QCOMPARE(app.row("housingRow"), QString("مستأجر"));
            QCOMPARE(app.row("incomeRow"), QString("۳۰,۰۰۰,۰۰۰ تومان"));

            // click() needs no position on the screen, so unlike the mouse clicks above it does
            // not depend on the layout being finished.
            app.find<QAbstractButton>("editProfileButton")->click();
            QTRY_VERIFY_WITH_TIMEOUT(app.find<FamilyForm>("familyForm"), 10000);
            QCOMPARE(app.find<TextField>("housingCostField")->text(), QString("12000000"));
            // Persian digits with separators again: "۱۵,۵۰۰,۰۰۰" must reach the service as
            // 15500000 and come back into the form as those plain digits.
            retype(app.find<TextField>("housingCostField"), QStringLiteral("۱۵,۵۰۰,۰۰۰"));
            app.find<FamilyForm>("familyForm")->saveButton()->click();
            QTRY_COMPARE_WITH_TIMEOUT(app.router().currentLocation(), QString("/family"), 10000);
            // Read before the scope closes, since the container goes away with the application.
            token = app.context.container().read(tokenStorageProvider)->read();
            QVERIFY(token);
        }

        // The service holds what was entered, under the name given.
        ApiSession session(server.port(), token->toStdString());
        QCOMPARE(QString::fromStdString(session.get("/me").body["name"].dump()), QString::fromStdString(Json("نگار").dump()));
        // dump() would put quotes around a string, so this also checks that the rent is stored as
        // a number.
        QCOMPARE(QString::fromStdString(session.get("/me/family").body["monthly_housing_cost"].dump()), QString("15500000"));

        // A fresh start with the stored token shows the new rent.
        RunningApp again(baseUrl, token);
        // Landing on home rather than login or onboarding shows that the token was accepted and
        // the profile was found.
        QTRY_COMPARE_WITH_TIMEOUT(again.router().currentLocation(), QString("/home"), 10000);
        again.router().go(routes::kFamily);
        QTRY_COMPARE_WITH_TIMEOUT(again.row("cityRow"), city, 10000);
        again.router().push(routes::kFamilyEdit);
        QTRY_VERIFY_WITH_TIMEOUT(again.find<FamilyForm>("familyForm"), 10000);
        QCOMPARE(again.find<TextField>("housingCostField")->text(), QString("15500000"));
        QCOMPARE(again.find<TextField>("incomeField")->text(), QString("30000000"));
    }
};

} // namespace nestara::test

QTEST_MAIN(nestara::test::FamilyEndToEnd)
#include "test_e2e_family.moc"
