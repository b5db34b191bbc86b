// From concern to plan and back, and the calculator, against the real reference service.

#include "app/app.h"
#include "app/core/router/app_router.h"
#include "app/core/utils/format.h"
#include "app/features/auth/presentation/login_page.h"
#include "app/features/family/data/family_repository.h"
#include "app/features/family/presentation/family_form.h"
#include "app/features/solver/presentation/calculation_result_view.h"
#include "app/features/solver/presentation/calculator_form.h"
#include "app/features/solver/presentation/calculator_page.h"
#include "app/features/solver/presentation/plan_page.h"
#include "app/features/solver/presentation/plan_sections.h"
#include "app/features/solver/presentation/solver_page.h"
#include "tests/server/server_harness.h"
#include "tests/support/test_helpers.h"

#include "platform/widgets/button.h"
#include "platform/widgets/chip.h"
#include "platform/widgets/list_tile.h"
#include "platform/widgets/text.h"
#include "platform/widgets/text_field.h"

#include <QTest>

using namespace nestara;
using namespace nestara::test;
using platform::widgets::Button;
using platform::widgets::FilterChip;
using platform::widgets::ListTile;
using platform::widgets::Text;
using platform::widgets::TextField;

namespace {

// Shared by the sign-in through the window and the direct ApiSession logins, so both act as the
// same family and see the same stored profile.
const QString kPhone = QStringLiteral("09125550013");

// Keeps the order of the steps, so comparing two title lists also compares their sequence. A step
// without a string title throws here rather than being skipped.
QStringList titlesOf(const Json &steps)
{
    QStringList titles;
    for (const Json &step : steps)
        titles << QString::fromStdString(step["title"].get<std::string>());
    return titles;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, on one object, and this class
// depends on it: each slot starts from the page, the session and the stored profile the one before
// it left. Onboarding saves the figures the calculator later shows, and the plan made from the
// concern is the one whose step is opened and whose feedback is sent. A slot moved or run alone
// finds the wrong page.
class TestE2eSolver : public QObject {
    Q_OBJECT

    ServerProcess _server;
    // Declared before the application, which is built on this context's container, so the context
    // also outlives it when members are destroyed in reverse order.
    std::unique_ptr<TestContext> _context;
    std::unique_ptr<NestaraApp> _root;

    platform::router::Router &router() { return *_context->container().read(routerProvider); }
    // Returns the first visible match in the widget tree, since a page covered by another can
    // still exist while hidden. Null when none is visible, which lets the QTRY macros poll it
    // until a page appears.
    template <typename W>
    W *shown() const
    {
        for (W *w : _root->findChildren<W *>())
            if (w->isVisible())
                return w;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        // The server has to be running before its base URL is read for the context below.
        QVERIFY2(_server.start(), qPrintable(_server.lastError()));
        _context = std::make_unique<TestContext>(
            TestContext::Options{.baseUrl = _server.baseUrl()});
        _root = std::make_unique<NestaraApp>(_context->container());
        _root->resize(1100, 800);
        _root->show();
    }

    void cleanupTestCase()
    {
        // Taken down in reverse of the setup: the widgets go while their container still exists,
        // and the server stops once no client is left.
        _root.reset();
        _context.reset();
        _server.stop();
    }

    void signInAndCompleteOnboarding()
    {
        QTRY_VERIFY_WITH_TIMEOUT(shown<LoginPage>(), 10000);
        auto *login = shown<LoginPage>();
        login->findChild<TextField *>("phoneField")->setText(kPhone);
        QTest::mouseClick(login->findChild<Button *>("loginButton"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(router().currentLocation(), routes::kOnboarding, 10000);
        // The family as onboarding stores it (every field of the form is tested with its screen).
        QTRY_VERIFY_WITH_TIMEOUT(shown<FamilyForm>(), 10000);
        auto *form = shown<FamilyForm>();
        // Persian digits with separators here and plain ASCII digits in the next field: the
        // calculator slot later expects them back as 30000000 and 12000000, so both ways of typing
        // are covered.
        form->findChild<TextField *>("incomeField")->setText(QStringLiteral("۳۰,۰۰۰,۰۰۰"));
        form->findChild<TextField *>("housingCostField")->setText(QStringLiteral("12000000"));
        // Pressed once laid out, as a person would: the form can show in the turn before its
        // section takes its height, when the button is still 0 px tall.
        QTRY_VERIFY(!form->saveButton()->rect().isEmpty());
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(router().currentLocation(), routes::kHome, 10000);
        // The profile is loaded by the time the calculator opens, as after the home screen.
        QTRY_VERIFY_WITH_TIMEOUT(_context->container().read(familyProfileProvider).hasValue(), 10000);
    }

    void aConcernBecomesThePlanOfTheService()
    {
        router().go(routes::kSolver);
        QTRY_VERIFY_WITH_TIMEOUT(shown<SolverPage>(), 10000);
        auto *solver = shown<SolverPage>();
        // The chips can arrive after the page itself, and the loop below looks them up only once.
        QTRY_VERIFY_WITH_TIMEOUT(solver->findChildren<FilterChip *>().size() >= 2, 10000);
        const QString concern = QStringLiteral("ما بچه دوم می‌خواهیم، ولی مسکن نداریم.");
        solver->findChild<TextField *>("concernField")->setText(concern);
        QStringList keys;
        for (FilterChip *chip : solver->findChildren<FilterChip *>()) {
            const QString key = chip->property("barrierKey").toString();
            if (key == "housing" || key == "cost") {
                QTest::mouseClick(chip, Qt::LeftButton);
                keys << key;
            }
        }
        // A missing chip would leave one key and fail here, before a plan is asked for with fewer
        // barriers than the direct request names.
        QCOMPARE(keys.size(), 2);
        QTest::mouseClick(solver->findChild<Button *>("solveButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(shown<PlanPage>(), 10000);

        // The same request made directly gives the same steps: they come from the service's solver.
        ApiSession api(_server.port());
        api.login(kPhone.toStdString());
        // The inner braces become a JSON array of two strings, because neither element is itself a
        // key and value pair; the outer pairs make the object.
        const HttpReply direct = api.post("/solver/solve", Json{{"message", concern.toStdString()}, {"barriers", {"housing", "cost"}}});
        QCOMPARE(direct.status, 200);
        QStringList shownTitles;
        for (ListTile *step : shown<PlanPage>()->findChildren<ListTile *>("planStep"))
            shownTitles << step->titleText()->text();
        QCOMPARE(shownTitles, titlesOf(direct.body["actions"]));
        // Two empty lists would also compare equal, so the length is checked separately.
        QVERIFY(shownTitles.size() >= 3);
    }

    void aStepOpensItsScreen()
    {
        auto *plan = shown<PlanPage>();
        QVERIFY(plan);
        ListTile *toCalculator = nullptr;
        int index = 0;
        // The index counts every step, with or without a target, because tile number i is taken to
        // show step number i. The previous slot's title comparison checked that order against the
        // service. If several steps led to the calculator, the last would be pressed.
        for (const ActionStep &step : plan->plan()->actions()) {
            if (step.target() == routes::kCalculator)
                toCalculator = plan->findChildren<ListTile *>("planStep").at(index);
            ++index;
        }
        QVERIFY(toCalculator);
        QTest::mouseClick(toCalculator, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(shown<CalculatorPage>(), 10000);
        QCOMPARE(router().currentLocation(), routes::kCalculator);
    }

    void theCalculatorGivesTheServicesFigures()
    {
        auto *page = shown<CalculatorPage>();
        QTRY_VERIFY_WITH_TIMEOUT(page->findChild<CalculatorForm *>(), 10000);
        auto *form = page->findChild<CalculatorForm *>();
        // Captured before the button is pressed and posted again below, so the figures on screen
        // and the direct reply rest on the same input.
        const CalculationRequest request = form->request();
        ApiSession api(_server.port());
        api.login(kPhone.toStdString());
        const Json stored = api.get("/me/family").body;
        // Reading the city as a number throws if the stored profile has none, so this slot needs
        // onboarding to have saved a city.
        QCOMPARE(request.cityId, std::optional<std::int64_t>(stored["city_id"].get<std::int64_t>()));
        QCOMPARE(request.monthlyIncome, 30000000);
        QCOMPARE(request.monthlyHousingCost, 12000000);
        QCOMPARE(request.housingStatus, QString::fromStdString(stored["housing_status"].get<std::string>()));
        QCOMPARE(request.motherEmployment, QString::fromStdString(stored["mother_employment"].get<std::string>()));
        QTest::mouseClick(form->calculateButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(form->findChild<CalculationResultView *>(), 10000);

        const HttpReply direct = api.post("/calculator", Json::parse(request.toJson().dump()));
        QCOMPARE(direct.status, 200);
        const auto *view = form->findChild<CalculationResultView *>();
        // Read as a double because converting to an integer would drop any fraction before
        // formatting; the two amounts below are read as whole numbers.
        QCOMPARE(view->findChild<Text *>("netMonthlyCost")->text(), toman(direct.body["net_monthly_cost"].get<double>()));
        QCOMPARE(view->findChild<Text *>("supportShare")->text(),
                 toman(direct.body["support_monthly_value"].get<std::int64_t>()) + QStringLiteral(" از ")
                     + toman(direct.body["gross_monthly_cost"].get<std::int64_t>()) + QStringLiteral(" با حمایت‌ها پوشش داده می‌شود"));
    }

    void feedbackIsThanked()
    {
        // Works only while the calculator lies on top of the plan, as the step's click left it;
        // popping uncovers the plan with its feedback card.
        router().pop();
        QTRY_VERIFY_WITH_TIMEOUT(shown<PlanPage>(), 10000);
        auto *card = shown<PlanPage>()->findChild<FeedbackCard *>();
        QTest::mouseClick(card->button(FeedbackStatus::FoundService), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(card->isThanked(), 10000);
    }
};

// Creates the application object that widgets need before the test object is made. The moc include
// after it is required because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestE2eSolver)
#include "test_e2e_solver.moc"
