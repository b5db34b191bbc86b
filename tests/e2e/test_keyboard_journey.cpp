// The journey of a family that uses only the keyboard, against the real reference service: every
// control is reached by Tab, pressed by Enter or Space, and every page leaves the focus somewhere
// from which Tab goes on.

#include "tests/e2e/journey_app.h"
#include "tests/e2e/keyboard_driver.h"

#include "tests/server/server_harness.h"

#include "app/features/solver/presentation/plan_page.h"

#include "platform/widgets/list_tile.h"
#include "platform/widgets/text.h"

#include <QTemporaryDir>

using namespace platform::widgets;

namespace nestara::test {

namespace {

const QString kName = QStringLiteral("مریم");

// Fails the test with the walk that missed the widget.
#define TAB_TO(keys, name)                                                                                              \
    QVERIFY2((keys).tabTo(name), qPrintable(QStringLiteral("Tab never reached %1: %2").arg(name, (keys).lastWalk())))

// After a page changes the focus is on that page (or on the shell's destination just chosen), so
// Tab continues from what the family sees.
bool focusOnPage(JourneyApp &app)
{
    return QTest::qWaitFor(
        [&] {
            QWidget *focused = QApplication::focusWidget();
            QWidget *page = app.router().currentPage();
            if (!focused || !page || !focused->isVisible())
                return false;
            return page->isAncestorOf(focused) || focused->objectName().startsWith(QLatin1String("navigationItem"));
        },
        3000);
}

#define FOCUS_LANDED(app)                                                                                               \
    QVERIFY2(focusOnPage(app), qPrintable(QStringLiteral("focus on %1 at %2")                                       \
                                              .arg(KeyboardDriver::describe(QApplication::focusWidget()), (app).location())));

} // namespace

class KeyboardJourney : public QObject {
    Q_OBJECT

private slots:
    void aFamilyOnTheKeyboardAlone()
    {
        ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.lastError()));
        QTemporaryDir home;
        JourneyApp app(server.baseUrl(), home.filePath(QStringLiteral("preferences.ini")));
        KeyboardDriver keys(app.window());

        // Sign-in: the number typed, Enter.
        QVERIFY(app.reached(routes::kLogin));
        QVERIFY(app.find(QStringLiteral("phoneField")));
        TAB_TO(keys, QStringLiteral("phoneField"));
        keys.type(QStringLiteral("09123330044"));
        keys.press(Qt::Key_Return);
        QVERIFY(app.reached(routes::kOnboarding));

        // Onboarding: filled by Tab and typing, saved by Enter.
        QVERIFY(app.find(QStringLiteral("nameField")));
        FOCUS_LANDED(app);
        TAB_TO(keys, QStringLiteral("nameField"));
        keys.type(kName);
        TAB_TO(keys, QStringLiteral("incomeField"));
        keys.clearField();
        keys.type(QStringLiteral("25000000"));
        TAB_TO(keys, QStringLiteral("housingCostField"));
        keys.clearField();
        keys.type(QStringLiteral("9000000"));
        TAB_TO(keys, QStringLiteral("saveButton"));
        keys.press(Qt::Key_Return);
        QVERIFY(app.reached(routes::kHome));

        // Home greets the family by name.
        auto *greeting = app.find<Text>(QStringLiteral("greeting"));
        QVERIFY(greeting);
        QTRY_VERIFY_WITH_TIMEOUT(greeting->text().contains(kName), 10'000);
        FOCUS_LANDED(app);

        // The solver through the shell's destinations.
        TAB_TO(keys, QStringLiteral("navigationItem1"));
        keys.press(Qt::Key_Space);
        QVERIFY(app.reached(routes::kSolver));
        FOCUS_LANDED(app);

        // A concern typed, a barrier chosen by Space, the plan asked for by Enter.
        QVERIFY(app.find(QStringLiteral("concernField")));
        TAB_TO(keys, QStringLiteral("concernField"));
        keys.type(QStringLiteral("بچه دوم می‌خواهیم ولی اجاره خانه سنگین است."));
        QVERIFY(app.find(QStringLiteral("barrierChips")));
        QVERIFY2(keys.tabUntil([](QWidget *w) { return w->property("barrierKey").toString() == QLatin1String("housing"); }),
                 qPrintable(keys.lastWalk()));
        auto *housing = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
        QVERIFY(housing);
        keys.press(Qt::Key_Space);
        QVERIFY(housing->isChecked());
        TAB_TO(keys, QStringLiteral("solveButton"));
        keys.press(Qt::Key_Return);
        QVERIFY(app.reached(routes::kPlan));
        FOCUS_LANDED(app);

        // The plan's steps; the calculator step opened by Enter.
        auto *plan = qobject_cast<PlanPage *>(app.router().currentPage());
        QVERIFY(plan && plan->plan());
        QVERIFY(app.find(QStringLiteral("planStep")));
        const auto steps = plan->findChildren<ListTile *>(QStringLiteral("planStep"));
        QCOMPARE(steps.size(), qsizetype(plan->plan()->actions().size()));
        QVERIFY(steps.size() >= 3);
        ListTile *toCalculator = nullptr;
        for (qsizetype i = 0; i < steps.size(); ++i)
            if (plan->plan()->actions()[std::size_t(i)].target() == routes::kCalculator)
                toCalculator = steps[i];
        QVERIFY(toCalculator);
        QVERIFY2(keys.tabUntil([&](QWidget *w) { return w == toCalculator; }), qPrintable(keys.lastWalk()));
        QVERIFY(KeyboardDriver::focusedAccessibleName().startsWith(toCalculator->titleText()->text()));
        keys.press(Qt::Key_Return);
        QVERIFY(app.reached(routes::kCalculator));
        FOCUS_LANDED(app);

        // The calculator, from the stored profile, by Enter on its button.
        QVERIFY(app.find(QStringLiteral("calculateButton")));
        TAB_TO(keys, QStringLiteral("calculateButton"));
        keys.press(Qt::Key_Return);
        auto *net = app.find<Text>(QStringLiteral("netMonthlyCost"));
        QVERIFY(net);
        QVERIFY(net->text().contains(QStringLiteral("تومان")));

        // Escape comes back to the plan, which keeps its steps; the feedback sent by Enter.
        keys.press(Qt::Key_Escape);
        QVERIFY(app.reached(routes::kPlan));
        FOCUS_LANDED(app);
        TAB_TO(keys, QStringLiteral("foundServiceButton"));
        keys.press(Qt::Key_Return);
        QVERIFY(app.find(QStringLiteral("feedbackThanks")));
        FOCUS_LANDED(app);

        // Back to the solver, then the services through the shell.
        keys.press(Qt::Key_Escape);
        QVERIFY(app.reached(routes::kSolver));
        FOCUS_LANDED(app);
        TAB_TO(keys, QStringLiteral("navigationItem2"));
        keys.press(Qt::Key_Return);
        QVERIFY(app.reached(routes::kServices));
        FOCUS_LANDED(app);
    }
};

} // namespace nestara::test

QTEST_MAIN(nestara::test::KeyboardJourney)
#include "test_keyboard_journey.moc"
