// The solver screen over the fake service: what a request sends, the reminder, preselection from
// the route, busy and failures.

#include "app/app.h"
#include "app/core/router/app_router.h"
#include "app/features/solver/data/solver_repository.h"
#include "app/features/solver/presentation/plan_page.h"
#include "app/features/solver/presentation/solver_page.h"
#include "tests/support/app_window.h"
#include "tests/support/model_samples.h"
#include "tests/support/test_helpers.h"

#include "platform/widgets/button.h"
#include "platform/widgets/chip.h"
#include "platform/widgets/snack_bar.h"
#include "platform/widgets/text_field.h"

#include <QPlainTextEdit>
#include <QTest>

using namespace nestara;
using namespace nestara::test;
using platform::widgets::Button;
using platform::widgets::FilterChip;
using platform::widgets::SnackBarHost;
using platform::widgets::TextField;

namespace {

const QByteArray kBarriers = R"([{"key": "housing", "title": "مسکن"}, {"key": "cost", "title": "هزینه‌ها"},
    {"key": "work", "title": "کار مادر"}])";

// Opens the app on the solver route with scripted replies. The accessors search the widget tree on
// each call, so they hold no pointers that navigation could make stale. Those for the field, the
// button and the chips need an existing page, so a test waits for chipsShown() first.
struct SolverFixture : AppWindow {
    explicit SolverFixture(const QString &location = routes::kSolver)
        : AppWindow({.replies = {{{"GET", "/solver/barriers"}, kBarriers},
                                 {{"POST", "/solver/solve"}, QByteArray::fromStdString(samples::plan().dump())}}})
    {
        go(location);
    }

    SolverPage *page() const { return root->findChild<SolverPage *>(); }
    TextField *concern() const { return page()->findChild<TextField *>("concernField"); }
    Button *button() const { return page()->findChild<Button *>("solveButton"); }
    // Gives null while no chip carries the key, which is what chipsShown() waits on.
    FilterChip *chip(const QString &key) const
    {
        for (FilterChip *c : page()->findChildren<FilterChip *>())
            if (c->property("barrierKey").toString() == key)
                return c;
        return nullptr;
    }
    // Keys come in the order of the widget tree, not in the order the chips were clicked.
    QStringList checkedKeys() const
    {
        QStringList keys;
        for (FilterChip *c : page()->findChildren<FilterChip *>())
            if (c->isChecked())
                keys << c->property("barrierKey").toString();
        return keys;
    }
    int solveRequests() const
    {
        int n = 0;
        for (const RecordedRequest &r : service.requests())
            n += r.method == "POST" && r.apiPath() == "/solver/solve";
        return n;
    }
    // Searches from the newest request back and gives null when none was sent. The pointer refers
    // into the list that requests() hands out, so read it at once instead of keeping it across
    // another request.
    const RecordedRequest *lastSolve() const
    {
        for (auto it = service.requests().crbegin(); it != service.requests().crend(); ++it)
            if (it->method == "POST" && it->apiPath() == "/solver/solve")
                return &*it;
        return nullptr;
    }
    // The page is tested first because chip() searches below it. The wait gives up after
    // qWaitFor's default of 5 s and returns false.
    bool chipsShown() { return QTest::qWaitFor([this] { return page() && chip("housing"); }); }
    // A key pressed while typing in the concern (the field has the focus, as when typing).
    void pressInConcern(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Key focus needs an active window. A QVERIFY that fails here marks the test as failed but
        // leaves only this helper, so the key is not sent and the test goes on.
        root->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(root.get()));
        concern()->plainTextEdit()->setFocus();
        QTest::keyClick(concern()->plainTextEdit(), key, modifiers);
    }
};

} // namespace

class TestSolverPage : public QObject {
    Q_OBJECT

private slots:
    // Blank text counts as nothing only when no chip is chosen. With the chip cost, three blanks
    // are sent as they are, giving "message":"   ".
    void whatARequestSends_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QByteArray>("body"); // empty: nothing is sent and the reminder shows
        QTest::newRow("empty, no chip") << "" << QStringList{} << QByteArray();
        QTest::newRow("blanks, no chip") << "  \n\t " << QStringList{} << QByteArray();
        QTest::newRow("blanks and a chip") << "   " << QStringList{"cost"}
                                           << QByteArray(R"({"message":"   ","barriers":["cost"]})");
        QTest::newRow("text untrimmed, no chip") << " نگرانم " << QStringList{}
                                                 << QByteArray(R"({"message":" نگرانم ","barriers":[]})");
        // The service lists housing before work, so this row fails if the keys are sent in listed
        // order instead of click order.
        QTest::newRow("keys in the order chosen") << "" << QStringList{"work", "housing"}
                                                  << QByteArray(R"({"message":"","barriers":["work","housing"]})");
    }

    void whatARequestSends()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, chosen);
        QFETCH(QByteArray, body);
        SolverFixture f;
        QVERIFY(f.chipsShown());
        f.concern()->setText(typed);
        for (const QString &key : chosen)
            QTest::mouseClick(f.chip(key), Qt::LeftButton);
        QTest::mouseClick(f.button(), Qt::LeftButton);
        if (body.isEmpty()) {
            QCOMPARE(f.snack(), QString("مشکل را بنویسید یا حداقل یک موضوع انتخاب کنید."));
            // The count of 0 is taken after settling, so a request sent a little after the click
            // would still be noticed.
            f.settle();
            QCOMPARE(f.solveRequests(), 0);
            return;
        }
        // Waits for the request to arrive, and also guards the next line, which reads through the
        // pointer.
        QTRY_VERIFY(f.lastSolve());
        // The exact text is compared, so field order and spacing count too.
        QCOMPARE(QString::fromUtf8(f.lastSolve()->body), QString::fromUtf8(body));
        // The plan opens on top with what was received; back returns to the same request.
        QTRY_VERIFY(f.root->findChild<PlanPage *>());
        QCOMPARE(*f.root->findChild<PlanPage *>()->plan(), FamilyPlan::fromJson(samples::plan()));
        f.router().pop();
        QTRY_VERIFY(f.page() && f.page()->isVisible());
        QCOMPARE(f.concern()->text(), typed);
        // Only the number is compared, as the two lists may differ in order: chosen is {work,
        // housing} in one row, while the chips are listed with housing first.
        QCOMPARE(f.checkedKeys().size(), chosen.size());
    }

    void preselectionFollowsTheRoute()
    {
        SolverFixture f(QStringLiteral("/solver?barrier=housing"));
        QVERIFY(f.chipsShown());
        QCOMPARE(f.checkedKeys(), QStringList{"housing"});
        f.go(QStringLiteral("/solver?barrier=cost"));
        // A new key in the route adds to the selection and does not replace it.
        QCOMPARE(f.checkedKeys(), (QStringList{"housing", "cost"}));

        QTest::mouseClick(f.chip("cost"), Qt::LeftButton);
        QCOMPARE(f.checkedKeys(), QStringList{"housing"});
        // The same link again: the key has not changed, so nothing is selected again.
        f.go(QStringLiteral("/solver?barrier=cost"));
        QCOMPARE(f.checkedKeys(), QStringList{"housing"});
        // Switching branches must not apply the route's key a second time, so cost stays cleared.
        f.router().goBranch(0);
        f.router().goBranch(1);
        QCOMPARE(f.checkedKeys(), QStringList{"housing"});

        // A preselected key the service does not list is still sent.
        f.go(QStringLiteral("/solver?barrier=unlisted"));
        // No chip shows the unlisted key, so only the body can prove it. It follows housing, the
        // one key left after cost was cleared.
        QTest::mouseClick(f.button(), Qt::LeftButton);
        QTRY_VERIFY(f.lastSolve());
        QCOMPARE(QString::fromUtf8(f.lastSolve()->body), QString(R"({"message":"","barriers":["housing","unlisted"]})"));
    }

    void anExampleReplacesTheText()
    {
        SolverFixture f;
        QVERIFY(f.chipsShown());
        f.concern()->setText("چیزی که نوشته بودم");
        // The search starts at this container so that the barrier chips are not counted among the
        // examples.
        auto *examples = f.page()->findChild<QWidget *>("exampleChips");
        auto chips = examples->findChildren<QAbstractButton *>();
        QCOMPARE(chips.size(), 3);
        QTest::mouseClick(chips.at(1), Qt::LeftButton);
        QCOMPARE(f.concern()->text(), QString("می‌ترسم بعد از بچه‌دار شدن نتوانم درسم را ادامه بدهم."));
    }

    void onlyOneRequestWhileBusy()
    {
        SolverFixture f;
        // The delay keeps the request pending while the further presses below are made.
        f.service.route("POST", "/solver/solve", ScriptedReply::delayed(400, 200, QByteArray::fromStdString(samples::plan().dump())));
        QVERIFY(f.chipsShown());
        f.concern()->setText("نگرانم");
        QTest::mouseClick(f.button(), Qt::LeftButton);
        // Checked without waiting: the button must be disabled and busy by the time the click
        // returns, or a quick second click could send again.
        QVERIFY(!f.button()->isEnabled());
        QVERIFY(f.button()->isBusy());
        QTest::mouseClick(f.button(), Qt::LeftButton);
        f.pressInConcern(Qt::Key_Return, Qt::ControlModifier);
        f.pressInConcern(Qt::Key_Enter);
        QTRY_VERIFY(f.root->findChild<PlanPage *>());
        // Counted once the plan is open, when the second click, Ctrl+Return and the plain Enter
        // have all been handled.
        QCOMPARE(f.solveRequests(), 1);
    }

    void ctrlEnterAsks()
    {
        SolverFixture f;
        QVERIFY(f.chipsShown());
        f.concern()->setText("نگرانم");
        f.pressInConcern(Qt::Key_Return);
        // Plain Enter starts a new line of the concern; Ctrl+Enter asks.
        f.settle();
        QCOMPARE(f.solveRequests(), 0);
        f.pressInConcern(Qt::Key_Return, Qt::ControlModifier);
        QTRY_COMPARE(f.solveRequests(), 1);
    }

    void aFailureIsShownAndTheEntriesStay()
    {
        SolverFixture f;
        // The status is 200 but the body holds no plan, so this failure comes from reading the
        // reply and not from the transport.
        f.service.route("POST", "/solver/solve", ScriptedReply::json(200, R"({"request_id": 1})"));
        QVERIFY(f.chipsShown());
        f.concern()->setText("نگرانم");
        QTest::mouseClick(f.chip("cost"), Qt::LeftButton);
        QTest::mouseClick(f.button(), Qt::LeftButton);
        QTRY_COMPARE(f.snack(), QString("خطایی رخ داد. دوباره تلاش کنید."));
        // The button must come back after the failure, so that the same entries can be sent again.
        QTRY_VERIFY(f.button()->isEnabled());
        QVERIFY(!f.root->findChild<PlanPage *>());
        QCOMPARE(f.concern()->text(), QString("نگرانم"));
        QCOMPARE(f.checkedKeys(), QStringList{"cost"});
    }

    void barriersFailingStillLetTextAsk()
    {
        SolverFixture f;
        f.service.route("GET", "/solver/barriers", ScriptedReply::json(500, "{}"));
        // The fixture opened the page while the good reply was still scripted. Invalidating the
        // provider makes the barriers load again and meet the 500.
        f.context.container().invalidate(barrierOptionsProvider);
        // Looked up afresh on each call, because the button comes and goes with the load state. A
        // hidden one does not count.
        const auto retry = [&]() -> Button * {
            for (Button *b : f.page()->findChildren<Button *>())
                if (b->text() == "تلاش دوباره" && b->isVisible())
                    return b;
            return nullptr;
        };
        QTRY_VERIFY(retry());
        // Text alone still asks for a plan.
        f.concern()->setText("نگرانم");
        QTest::mouseClick(f.button(), Qt::LeftButton);
        QTRY_COMPARE(f.solveRequests(), 1);
        f.router().pop();
        // The good reply is restored before retry is pressed, so the chips can appear only through
        // that new load.
        f.service.route("GET", "/solver/barriers", ScriptedReply::json(200, kBarriers));
        QTRY_VERIFY(retry());
        QTest::mouseClick(retry(), Qt::LeftButton);
        QVERIFY(f.chipsShown());
    }
};

// Unlike the two nestara-snap tests, this one builds widgets in its own process and needs the full
// application object.
QTEST_MAIN(TestSolverPage)
#include "test_solver_page.moc"
