/*
 * Checks page actions and the page frame through live objects and simulated input. makeAction
 * builds an action whose body stops at a Gate, so a test can look at the busy state in between and
 * then let the body finish or throw by opening the gate; Recorded keeps what happened. Two of the
 * frame tests start from tallSection, which hands back a section only once the body really
 * scrolls. Checks made straight after gate.open() expect the body to have ended inside that call,
 * while layout and focus need the event loop and are polled.
 */
#include "platform/page/action.h"
#include "platform/page/page_frame.h"
#include "platform/widgets/button.h"
#include "platform/widgets/top_bar.h"

#include <qcoro/qcorosignal.h>

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include "tests/support/gate.h"

#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

using namespace platform::page;

namespace {

using nestara::test::Gate;

// started is counted before the wait and finishedBody after it, so 1 and 0 mean that the body was
// cut off or threw.
struct Recorded {
    int started = 0;
    int finishedBody = 0;
    int failures = 0;
    QString lastFailure;
};

// gate and r are captured by reference, so both must outlive the action; the tests declare them
// before the owner, which is then destroyed first.
Action *makeAction(QObject *owner, Gate &gate, Recorded &r, bool fail)
{
    return new Action(
        owner,
        [&gate, &r, fail](ActionScope &scope) -> QCoro::Task<> {
            ++r.started;
            co_await scope(gate.wait());
            if (fail)
                throw std::runtime_error("refused");
            ++r.finishedBody;
        },
        [&r](std::exception_ptr e) {
            ++r.failures;
            try {
                std::rethrow_exception(e);
            } catch (const std::exception &error) {
                r.lastFailure = QString::fromUtf8(error.what());
            }
        });
}

// Shows `frame` with a body taller than its window; the section once the body scrolls, else nullptr.
QWidget *tallSection(PageFrame &frame)
{
    frame.resize(400, 300);
    auto *section = new QWidget;
    section->setMinimumHeight(2000);
    frame.addBodyWidget(section);
    frame.show();
    // The range grows only when the layout has run, so events are pumped until it does. A 2000
    // high section in a 300 high window leaves about 1700 to scroll, well past the 1000 asked for.
    const bool scrolls = QTest::qWaitForWindowExposed(&frame)
                         && QTest::qWaitFor([&frame] { return frame.scrollArea()->verticalScrollBar()->maximum() > 1000; });
    return scrolls ? section : nullptr;
}

} // namespace

class TestPage : public QObject {
    Q_OBJECT

private slots:
    void aSecondTriggerWhileRunningIsIgnoredAndBusyIsCleared_data()
    {
        QTest::addColumn<bool>("fail");
        QTest::newRow("success") << false;
        QTest::newRow("failure") << true;
    }

    void aSecondTriggerWhileRunningIsIgnoredAndBusyIsCleared()
    {
        QFETCH(bool, fail);
        Gate gate;
        Recorded r;
        QWidget owner;
        auto *button = new platform::widgets::Button(platform::widgets::Button::Variant::Filled, QStringLiteral("ذخیره"), &owner);
        Action *action = makeAction(&owner, gate, r, fail);
        action->bindBusy(button);

        QVERIFY(action->trigger());
        QVERIFY(!action->trigger());
        QVERIFY(action->isRunning());
        QVERIFY(!button->isEnabled());
        QVERIFY(button->isBusy());
        gate.open();
        QCOMPARE(r.started, 1);
        QVERIFY(!action->isRunning());
        QVERIFY(button->isEnabled());
        QVERIFY(!button->isBusy());
        QCOMPARE(r.finishedBody, fail ? 0 : 1);
        QCOMPARE(r.failures, fail ? 1 : 0);
        if (fail)
            QCOMPARE(r.lastFailure, QStringLiteral("refused"));
        // This run waits at the gate again, so it is let through too before the locals it refers
        // to go away.
        QVERIFY(action->trigger()); // ready again
        gate.open();
    }

    // The owner closes while the action waits: nothing after the wait runs, nobody is told.
    void anActionWhoseOwnerIsGoneEndsQuietly()
    {
        Gate gate;
        Recorded r;
        auto owner = std::make_unique<QObject>();
        // fail is true so that a body running on past the wait would throw; with false, failures
        // would stay 0 either way.
        makeAction(owner.get(), gate, r, true)->trigger();
        owner.reset();
        gate.open();
        QCOMPARE(r.started, 1);
        QCOMPARE(r.failures, 0);
    }

    void runGuardedOverlapsAndReportsEachFailure()
    {
        Gate gate;
        QObject owner;
        int failures = 0;
        int bodies = 0;
        // Unlike a second trigger, the second call starts its own body; both wait at the one gate,
        // so a single opening ends them with two failures.
        for (int i = 0; i < 2; ++i)
            runGuarded(
                &owner,
                [&](ActionScope &scope) -> QCoro::Task<> {
                    ++bodies;
                    co_await scope(gate.wait());
                    throw std::runtime_error("write failed");
                },
                [&](std::exception_ptr) { ++failures; });
        gate.open();
        QCOMPARE(bodies, 2);
        QCOMPARE(failures, 2);
    }

    // A section that reloads shrinks for a moment; the reader's place comes back with the content.
    void theBodyKeepsItsScrollPositionAcrossAReload()
    {
        PageFrame frame({.title = QStringLiteral("فهرست")});
        QWidget *section = tallSection(frame);
        QVERIFY(section);
        QScrollBar *bar = frame.scrollArea()->verticalScrollBar();
        bar->setValue(900);

        // A 50 high section fits the window, so the range drops to 0 and Qt clamps the value to 0
        // with it; the 900 checked below must have been put back by the frame.
        section->setMinimumHeight(50); // the spinner while it reloads
        QTRY_COMPARE(bar->maximum(), 0);
        section->setMinimumHeight(2000);
        QTRY_VERIFY(bar->maximum() > 1000);
        QCOMPARE(bar->value(), 900);
    }

    // Tab moves between the controls only, and the body scrolls to the one that takes the focus.
    void tabSkipsTheScrollAreaAndRevealsTheFocusedControl()
    {
        PageFrame frame({});
        frame.resize(400, 300);
        auto *first = new QPushButton(QStringLiteral("یک"));
        auto *spacer = new QWidget;
        spacer->setMinimumHeight(2000);
        auto *last = new QPushButton(QStringLiteral("دو"));
        for (QWidget *section : {static_cast<QWidget *>(first), spacer, static_cast<QWidget *>(last)})
            frame.addBodyWidget(section);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        first->setFocus();
        QTest::keyClick(first, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), last);
        // visibleRegion() is empty while the spacer keeps the button clipped outside the viewport,
        // so this turns true only by scrolling.
        QTRY_VERIFY(!last->visibleRegion().isEmpty());
        QTest::keyClick(last, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), first);
    }

    // Page Up and Page Down scroll the body, which takes no focus itself, from any control.
    void pageKeysScrollTheBodyFromAnyControl()
    {
        PageFrame frame({.title = QStringLiteral("مقاله"), .showBack = true, .backLabel = QStringLiteral("بازگشت")});
        QVERIFY(tallSection(frame));
        QScrollBar *bar = frame.scrollArea()->verticalScrollBar();
        auto *back = frame.findChild<QAbstractButton *>(QStringLiteral("back_button"));
        QVERIFY(back);
        back->setFocus(Qt::TabFocusReason);
        QTest::keyClick(back, Qt::Key_PageDown);
        QTest::keyClick(back, Qt::Key_PageDown);
        // Two steps of a viewport under 300 high stay below the 1000 that tallSection waited for,
        // so the end of the range cannot cut the second one short.
        QCOMPARE(bar->value(), 2 * bar->pageStep());
        QTest::keyClick(back, Qt::Key_PageUp);
        QCOMPARE(bar->value(), bar->pageStep());
        QVERIFY(back->hasFocus());
    }

    void backIsOfferedOnlyWhenAsked()
    {
        PageFrame withBack({.title = QStringLiteral("برنامه"), .showBack = true, .backLabel = QStringLiteral("بازگشت")});
        PageFrame withoutBar({});
        QVERIFY(withBack.topBar());
        QVERIFY(!withoutBar.topBar());
        int backs = 0;
        connect(&withBack, &PageFrame::backRequested, this, [&] { ++backs; });
        // isVisible() is false for a child until its window is shown, so the check on the button
        // must come after this.
        withBack.show();
        auto *back = withBack.topBar()->findChild<QAbstractButton *>(QStringLiteral("back_button"));
        QVERIFY(back && back->isVisible());
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(backs, 1);
    }
};

QTEST_MAIN(TestPage)
#include "test_page.moc"
