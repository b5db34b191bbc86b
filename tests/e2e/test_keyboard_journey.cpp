// The journey of a family that uses only the keyboard, against the real reference service: every
// control is reached by Tab, pressed by Enter or Space, and every page leaves the focus somewhere
// from which Tab goes on.

#include "tests/e2e/journey_app.h"
#include "tests/e2e/keyboard_driver.h"

#include "tests/server/server_harness.h"

#include "app/features/solver/presentation/plan_page.h"

#include "platform/widgets/dropdown.h"
#include "platform/widgets/list_tile.h"
#include "platform/widgets/tab_view.h"
#include "platform/widgets/text.h"

#include <QTemporaryDir>

using namespace platform::widgets;

namespace nestara::test {

namespace {

const QString kName = QStringLiteral("مریم");

// After a page changes the focus is on that page (or on the shell's destination just chosen), so
// Tab continues from what the family sees.
bool focusOnPage(JourneyApp &app)
{
    KeyboardDriver::returnActivation(app.window());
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

// Each fails the test with what Tab visited instead, or where the focus was.
#define TAB_TO(keys, name)                                                                                              \
    QVERIFY2((keys).tabTo(name), qPrintable(QStringLiteral("Tab never reached %1: %2").arg(name, (keys).lastWalk())))
#define TAB_TO_NAMED(keys, name)                                                                                        \
    QVERIFY2((keys).tabToNamed(name), qPrintable(QStringLiteral("Tab never reached %1: %2").arg(name, (keys).lastWalk())))
#define FOCUS_LANDED(app)                                                                                               \
    QVERIFY2(focusOnPage(app), qPrintable(QStringLiteral("focus on %1 at %2")                                       \
                                              .arg(KeyboardDriver::describe(QApplication::focusWidget()), (app).location())))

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
        FOCUS_LANDED(app);
        TAB_TO(keys, QStringLiteral("phoneField"));
        keys.type(QStringLiteral("09123330044"));
        keys.press(Qt::Key_Return);
        QVERIFY(app.reached(routes::kOnboarding));

        // Onboarding: filled by Tab and typing, saved by Enter.
        QVERIFY(app.find(QStringLiteral("nameField")));
        FOCUS_LANDED(app);
        TAB_TO(keys, QStringLiteral("nameField"));
        keys.type(kName);
        // A choice from a dropdown: Space opens it, an arrow moves, Enter chooses.
        auto *stage = app.find<Dropdown>(QStringLiteral("stageChoice"));
        QVERIFY(stage);
        const int stageBefore = stage->currentIndex();
        TAB_TO(keys, QStringLiteral("stageChoice"));
        keys.press(Qt::Key_Space);
        QTRY_VERIFY(stage->isMenuVisible());
        keys.press(Qt::Key_Down);
        keys.press(Qt::Key_Return);
        QTRY_VERIFY(!stage->isMenuVisible());
        QCOMPARE(stage->currentIndex(), stageBefore + 1);
        QVERIFY(KeyboardDriver::focuses(stage));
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

        // Services: the list instead of the map by Enter on the top bar's switch.
        auto *mode = app.find<QAbstractButton>(QStringLiteral("modeToggle"));
        QVERIFY(mode);
        TAB_TO(keys, QStringLiteral("modeToggle"));
        QCOMPARE(KeyboardDriver::focusedAccessibleName(), QStringLiteral("نمایش فهرست"));
        keys.press(Qt::Key_Return);
        QTRY_COMPARE(KeyboardDriver::focusedAccessibleName(), QStringLiteral("نمایش نقشه"));
        QVERIFY(app.find(QStringLiteral("serviceTile")));

        // The category chips: Tab to the first, arrows along the row, Space chooses.
        QVERIFY(app.find(QStringLiteral("allChip")));
        TAB_TO(keys, QStringLiteral("allChip"));
        keys.press(Qt::Key_Left);
        auto *category = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
        QVERIFY(category && category->objectName().startsWith(QLatin1String("categoryChip_")));
        keys.press(Qt::Key_Left);
        QVERIFY(QApplication::focusWidget() != category);
        keys.press(Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), category);
        keys.press(Qt::Key_Space);
        QTRY_VERIFY(category->isChecked());
        QVERIFY(!app.find<QAbstractButton>(QStringLiteral("allChip"))->isChecked());

        // A centre's details open by Enter and close by Escape.
        QVERIFY(app.find(QStringLiteral("serviceTile")));
        TAB_TO(keys, QStringLiteral("serviceTile"));
        keys.press(Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([] { return QApplication::focusWidget() && QApplication::focusWidget()->window()->findChild<QWidget *>(QStringLiteral("serviceDetails")); }, 5000));
        auto *details = app.window()->findChild<QWidget *>(QStringLiteral("serviceDetails"));
        QVERIFY(details && details->isVisible());
        keys.press(Qt::Key_Escape);
        QTRY_VERIFY(!details || !details->isVisible());
        QCOMPARE(app.location().section(QLatin1Char('?'), 0, 0), routes::kServices);

        // Benefits from the top bar; the eligible-only switch by Space; Escape back.
        TAB_TO(keys, QStringLiteral("benefitsAction"));
        keys.press(Qt::Key_Return);
        QVERIFY(app.reached(routes::kBenefits));
        FOCUS_LANDED(app);
        QVERIFY(app.find(QStringLiteral("benefitCard")));
        const int allBenefits = int(app.router().currentPage()->findChildren<QWidget *>(QStringLiteral("benefitCard")).size());
        QVERIFY2(keys.tabInto(QStringLiteral("eligibleSwitch")), qPrintable(keys.lastWalk()));
        QVERIFY(!KeyboardDriver::focusedAccessibleName().isEmpty());
        auto *eligible = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
        QVERIFY(eligible);
        keys.press(Qt::Key_Space);
        QVERIFY(eligible->isChecked());
        QTRY_VERIFY_WITH_TIMEOUT(app.router().currentPage()->findChild<QWidget *>(QStringLiteral("benefitCard"))
                                     && int(app.router().currentPage()->findChildren<QWidget *>(QStringLiteral("benefitCard")).size()) < allBenefits,
                                 10'000);
        keys.press(Qt::Key_Escape);
        QVERIFY(app.reached(routes::kServices));
        FOCUS_LANDED(app);

        // Home again, and the family's journey from its tools.
        TAB_TO(keys, QStringLiteral("navigationItem0"));
        keys.press(Qt::Key_Return);
        QVERIFY(app.reached(routes::kHome));
        FOCUS_LANDED(app);
        QVERIFY(app.find(QStringLiteral("toolGrid")));
        TAB_TO_NAMED(keys, QStringLiteral("مسیر خانواده، "));
        keys.press(Qt::Key_Return);
        QVERIFY(app.reached(routes::kJourney));
        FOCUS_LANDED(app);

        // A stage opened by Enter; a checklist item ticked by Space.
        QVERIFY(app.find(QStringLiteral("journey_stage")));
        QVERIFY2(keys.tabInto(QStringLiteral("journey_stage")), qPrintable(keys.lastWalk()));
        keys.press(Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return app.location().startsWith(QLatin1String("/journey/")); }, 10'000));
        FOCUS_LANDED(app);
        auto *item = app.find<QAbstractButton>(QStringLiteral("checklist_item"));
        QVERIFY(item);
        TAB_TO(keys, QStringLiteral("checklist_item"));
        auto *ticked = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
        QVERIFY(ticked && !ticked->isChecked());
        keys.press(Qt::Key_Space);
        QVERIFY(ticked->isChecked());
        keys.press(Qt::Key_Escape);
        QVERIFY(app.reached(routes::kJourney));
        keys.press(Qt::Key_Escape);
        QVERIFY(app.reached(routes::kHome));
        FOCUS_LANDED(app);

        // Learn: the tabs switched by arrows, an article opened by Enter.
        TAB_TO_NAMED(keys, QStringLiteral("ازدواج و ارتباط، "));
        keys.press(Qt::Key_Return);
        QVERIFY(app.reached(routes::kLearn));
        FOCUS_LANDED(app);
        auto *tabs = app.find<TabView>(QStringLiteral("learnTabs"));
        QVERIFY(tabs);
        QCOMPARE(tabs->currentIndex(), 0);
        QVERIFY2(keys.tabUntil([&](QWidget *w) { return tabs->bar()->isAncestorOf(w) || w == tabs->bar(); }),
                 qPrintable(keys.lastWalk()));
        keys.press(Qt::Key_Left); // the next tab in right-to-left
        QTRY_COMPARE(tabs->currentIndex(), 1);
        QVERIFY(app.find(QStringLiteral("articleCard")));
        TAB_TO(keys, QStringLiteral("articleCard"));
        const QString article = KeyboardDriver::focusedAccessibleName();
        QVERIFY(!article.isEmpty());
        keys.press(Qt::Key_Return);
        QVERIFY(app.reached(routes::kArticle));
        FOCUS_LANDED(app);
        keys.press(Qt::Key_Left, Qt::AltModifier);
        QVERIFY(app.reached(routes::kLearn));
        QCOMPARE(tabs->currentIndex(), 1);
        keys.press(Qt::Key_Escape);
        QVERIFY(app.reached(routes::kHome));
        FOCUS_LANDED(app);

        // Stories: one liked by Space, one written through the form.
        TAB_TO_NAMED(keys, QStringLiteral("یک خانواده، یک تجربه"));
        keys.press(Qt::Key_Return);
        QVERIFY(app.reached(routes::kStories));
        FOCUS_LANDED(app);
        QVERIFY(app.find(QStringLiteral("storyCard")));
        QVERIFY2(keys.tabInto(QStringLiteral("storyCard")), qPrintable(keys.lastWalk()));
        const QString story = KeyboardDriver::focusedAccessibleName();
        QVERIFY(!story.isEmpty());
        keys.press(Qt::Key_Return); // opens the story
        QVERIFY(app.find(QStringLiteral("likeButton")));
        TAB_TO(keys, QStringLiteral("likeButton"));
        const QString likesBefore = qobject_cast<QAbstractButton *>(QApplication::focusWidget())->text();
        keys.press(Qt::Key_Space);
        // The list reloads with the new count, and the focus stays on that story.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         QWidget *focused = QApplication::focusWidget();
                         QWidget *card = focused;
                         while (card && card->objectName() != QLatin1String("storyCard"))
                             card = card->parentWidget();
                         auto *like = card ? card->findChild<QAbstractButton *>(QStringLiteral("likeButton")) : nullptr;
                         if (!like || like->text() == likesBefore)
                             return false;
                         const auto parts = card->findChildren<QWidget *>();
                         return std::any_of(parts.begin(), parts.end(),
                                            [&](QWidget *w) { return KeyboardDriver::accessibleName(w) == story; });
                     },
                     10'000),
                 qPrintable(KeyboardDriver::describe(QApplication::focusWidget())));
        TAB_TO(keys, QStringLiteral("writeStory"));
        keys.press(Qt::Key_Return);
        QVERIFY(app.reached(routes::kStoryNew));
        FOCUS_LANDED(app);
        TAB_TO(keys, QStringLiteral("alias"));
        keys.type(QStringLiteral("خانواده میم"));
        TAB_TO(keys, QStringLiteral("title"));
        keys.type(QStringLiteral("اجاره و بچه دوم"));
        TAB_TO(keys, QStringLiteral("body"));
        keys.type(QStringLiteral("با هم حساب کردیم و از وام ودیعه کمک گرفتیم."));
        TAB_TO(keys, QStringLiteral("submit"));
        keys.press(Qt::Key_Return);
        QVERIFY(app.reached(routes::kStories));
        FOCUS_LANDED(app);
        keys.press(Qt::Key_Escape);
        QVERIFY(app.reached(routes::kHome));

        // Market: a listing posted through the form shows in the list.
        TAB_TO_NAMED(keys, QStringLiteral("بازارچه خانواده"));
        keys.press(Qt::Key_Return);
        QVERIFY(app.reached(routes::kMarket));
        FOCUS_LANDED(app);
        TAB_TO(keys, QStringLiteral("postListing"));
        keys.press(Qt::Key_Return);
        QVERIFY(app.reached(routes::kMarketNew));
        FOCUS_LANDED(app);
        const QString listing = QStringLiteral("کالسکه سالم دوقلو");
        TAB_TO(keys, QStringLiteral("title"));
        keys.type(listing);
        TAB_TO(keys, QStringLiteral("price"));
        keys.type(QStringLiteral("2500000"));
        TAB_TO(keys, QStringLiteral("contact"));
        keys.type(QStringLiteral("09123330044"));
        TAB_TO(keys, QStringLiteral("submit"));
        keys.press(Qt::Key_Return);
        QVERIFY(app.reached(routes::kMarket));
        FOCUS_LANDED(app);
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (auto *tile : app.router().currentPage()->findChildren<ListTile *>())
                    if (tile->titleText()->text() == listing)
                        return true;
                return false;
            },
            10'000));
        keys.press(Qt::Key_Escape);
        QVERIFY(app.reached(routes::kHome));
        FOCUS_LANDED(app);

        // The club, last destination of the shell.
        TAB_TO(keys, QStringLiteral("navigationItem3"));
        keys.press(Qt::Key_Return);
        QVERIFY(app.reached(routes::kClub));
        FOCUS_LANDED(app);
        QVERIFY(app.find(QStringLiteral("family_card")));

        // Every control the journey tabbed through told a screen reader its Persian name.
        QVERIFY2(keys.unnamedControls().isEmpty(), qPrintable(keys.unnamedControls().join(QStringLiteral("\n"))));
    }
};

} // namespace nestara::test

QTEST_MAIN(nestara::test::KeyboardJourney)
#include "test_keyboard_journey.moc"
