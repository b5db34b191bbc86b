// The plan screen over the fake service: what it shows for a plan, where its rows lead, and the
// feedback it reports.

#include "app/app.h"
#include "app/core/router/app_router.h"
#include "app/features/solver/presentation/plan_document.h"
#include "app/features/solver/presentation/plan_page.h"
#include "app/features/solver/presentation/plan_sections.h"
#include "app/shared/widgets/decor.h"
#include "tests/support/app_window.h"
#include "tests/support/model_samples.h"
#include "tests/support/test_helpers.h"

#include "platform/widgets/button.h"
#include "platform/widgets/list_tile.h"
#include "platform/widgets/snack_bar.h"
#include "platform/widgets/staged_column.h"
#include "platform/widgets/text.h"

#include <QFileDialog>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace nestara;
using namespace nestara::test;
using platform::widgets::Button;
using platform::widgets::ListTile;
using platform::widgets::Text;

namespace {

using samples::Json;

// Drives the plan screen in a whole app window against a scripted service. A test shapes the
// sample plan as JSON and hands it to PlanFixture, which opens the solver and pushes the plan over
// it. The test then finds widgets by object name, clicks or types, and checks the widgets, the
// router's location or the requests the service recorded. Replies have to be scripted before the
// click that asks for them, and results that come through the event loop are awaited with the QTRY
// macros.
Json repeated(const Json &item, int count)
{
    // A count of zero still gives a list, an empty one, so the plan keeps the key.
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(item);
    return list;
}

// The sample plan with the given number of each list.
Json planWith(int benefits, int services, int offers, int stories, int articles, int steps)
{
    // The six lists are replaced outright, so what the sample holds in them never adds to the
    // counts. The copies within a list are identical: a test that needs one entry to differ edits
    // it afterwards.
    Json plan = samples::plan();
    plan["benefits"] = repeated(samples::benefit(), benefits);
    plan["services"] = repeated(samples::serviceCenter(), services);
    plan["offers"] = repeated(samples::clubOffer(), offers);
    plan["stories"] = repeated(samples::story(), stories);
    plan["articles"] = repeated(samples::article(), articles);
    plan["actions"] = repeated(samples::actionStep(), steps);
    return plan;
}

// The plan pushed over the solver, as a solve leaves it.
struct PlanFixture : AppWindow {
    explicit PlanFixture(const Json &plan)
    {
        // Set before navigating, so that a request made while a page opens already has an answer.
        // Tests add their own routes for the replies they care about.
        service.setFallback(ScriptedReply::json(200, "[]"));
        go(routes::kSolver);
        // The plan travels with the push and is not part of the path, which is why going to the
        // same path later shows the screen without one.
        push(routes::kPlan, FamilyPlan::fromJson(plan));
    }

    // Null while another kind of page is on show. The helpers below use the result unchecked, so
    // they may be called only while the plan is open.
    PlanPage *page() { return qobject_cast<PlanPage *>(AppWindow::page()); }
    // Lists the texts in the order of the widget tree, so comparing with a list checks order as
    // well as content.
    QStringList texts(const char *objectName)
    {
        QStringList out;
        for (Text *t : page()->findChildren<Text *>(objectName))
            out << t->text();
        return out;
    }
    // Takes the first Text inside each title widget, in tree order; a section left out of the page
    // leaves no entry here.
    QStringList sectionTitles()
    {
        QStringList out;
        for (SectionTitle *s : page()->findChildren<SectionTitle *>())
            out << s->findChild<Text *>()->text();
        return out;
    }
    FeedbackCard *feedback() { return page()->findChild<FeedbackCard *>(); }
    // Keeps the PATCH bodies alone, in the order they were recorded, so requests the pages make
    // for their own data do not count as reports.
    QList<QByteArray> reports() const
    {
        QList<QByteArray> out;
        for (const RecordedRequest &r : service.requests())
            if (r.method == "PATCH")
                out << r.body;
        return out;
    }
};

} // namespace

class TestPlanPage : public QObject {
    Q_OBJECT

private slots:
    // Six counts go in but four counters come out: benefits, services, offers and steps. Stories
    // and articles have none. The steps title is expected even with no steps, and comes first
    // although steps are the last count.
    void sectionsAndCounters_data()
    {
        QTest::addColumn<QList<int>>("counts"); // benefits, services, offers, stories, articles, steps
        QTest::addColumn<QStringList>("counters");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("nothing but steps") << QList<int>{0, 0, 0, 0, 0, 0} << QStringList{"۰", "۰", "۰", "۰"}
                                           << QStringList{"اقدامات پیشنهادی این ماه"};
        QTest::newRow("3 benefits, 2 offers, 5 steps")
            << QList<int>{3, 0, 2, 0, 0, 5} << QStringList{"۳", "۰", "۲", "۵"}
            << QStringList{"اقدامات پیشنهادی این ماه", "حمایت‌های قابل بررسی", "تخفیف‌های باشگاه خانواده"};
        QTest::newRow("everything")
            << QList<int>{1, 1, 1, 1, 1, 1} << QStringList{"۱", "۱", "۱", "۱"}
            << QStringList{"اقدامات پیشنهادی این ماه", "حمایت‌های قابل بررسی", "خدمات نزدیک شما",
                           "تخفیف‌های باشگاه خانواده", "تجربه خانواده‌های مشابه", "بیشتر بدانید"};
    }

    void sectionsAndCounters()
    {
        QFETCH(QList<int>, counts);
        QFETCH(QStringList, counters);
        QFETCH(QStringList, titles);
        PlanFixture f(planWith(counts[0], counts[1], counts[2], counts[3], counts[4], counts[5]));
        QVERIFY(f.page());
        QCOMPARE(f.texts("planCounterValue"), counters);
        QCOMPARE(f.sectionTitles(), titles);
        // Checked without waiting: a plan of up to five steps must be complete as soon as its page
        // is, unlike the long one below.
        QCOMPARE(f.page()->findChildren<ListTile *>("planStep").size(), counts[5]);
        // The feedback card and the disclaimer are expected in each row, the one with empty lists
        // included.
        QVERIFY(f.feedback());
        QCOMPARE(f.texts("planDisclaimer"), QStringList{"این برنامه جایگزین مشاوره نیست."});
    }

    // Five hundred steps: the first screenful is there with the page, the rest comes on the next
    // turns of the event loop, and a key pressed in between is handled at once.
    void aLongPlanIsBuiltInParts()
    {
        PlanFixture f(planWith(0, 0, 0, 0, 0, 500));
        auto *steps = f.page()->findChild<platform::widgets::StagedColumn *>(QStringLiteral("planSteps"));
        QVERIFY(steps);
        const int first = steps->built();
        // Above zero means the page does not open blank; below 100 means most of the 500 steps are
        // still to come, which the checks after it depend on.
        QVERIFY2(first > 0 && first < 100, qPrintable(QString::number(first)));
        QCOMPARE(f.page()->findChildren<ListTile *>("planStep").size(), first);
        QCOMPARE(f.texts("stepNumber").first(), QStringLiteral("۱"));

        QScrollBar *bar = f.page()->scrollArea()->verticalScrollBar();
        QTest::keyClick(f.page(), Qt::Key_PageDown);
        QVERIFY(bar->value() > 0);
        // Read straight after the key with no wait between. Had the event loop been left to run,
        // the steps might have been finished and the scrolling would prove nothing about a key
        // pressed during the build.
        QVERIFY(!steps->isComplete());

        QTRY_VERIFY(steps->isComplete());
        QCOMPARE(f.page()->findChildren<ListTile *>("planStep").size(), 500);
        QCOMPARE(f.texts("stepNumber").last(), QStringLiteral("۵۰۰"));
        QVERIFY(f.feedback()); // the sections after the steps were there all along
    }

    // Closed while it builds: what is left is dropped with the page.
    void aPlanClosedWhileBuildingBuildsNothingMore()
    {
        PlanFixture f(planWith(0, 0, 0, 0, 0, 500));
        // A QPointer turns null when its object is destroyed, so it can still be asked after the
        // page has gone; a plain pointer would dangle.
        QPointer<platform::widgets::StagedColumn> steps = f.page()->findChild<platform::widgets::StagedColumn *>(QStringLiteral("planSteps"));
        // The build must be unfinished at this point, or closing the page would interrupt nothing.
        QVERIFY(steps && !steps->isComplete());
        QTest::keyClick(f.page(), Qt::Key_Escape);
        QTRY_VERIFY(steps.isNull());
        QCOMPARE(f.path(), routes::kSolver);
    }

    void stepsAreNumberedAndOnlyTargetsOpen()
    {
        // The empty list is a placeholder: the two steps written next differ only in what matters
        // here, a null target and a real one.
        Json plan = planWith(0, 0, 0, 0, 0, 0);
        plan["actions"] = Json::array({Json{{"title", "بی‌مقصد"}, {"detail", "—"}, {"target", nullptr}},
                                       Json{{"title", "مشاوره"}, {"detail", "—"}, {"target", "/services?category=counseling"}}});
        PlanFixture f(plan);
        const auto steps = f.page()->findChildren<ListTile *>("planStep");
        QCOMPARE(steps.size(), 2);
        QCOMPARE(f.texts("stepNumber"), (QStringList{"۱", "۲"}));
        QVERIFY(!steps[0]->isClickable());
        // Clicked although it is not clickable, to show that the press leads nowhere and the plan
        // stays on top.
        QTest::mouseClick(steps[0], Qt::LeftButton);
        QCOMPARE(f.router().currentLocation(), routes::kPlan);
        QVERIFY(steps[1]->isClickable());
        QTest::mouseClick(steps[1], Qt::LeftButton);
        // A branch path is switched to: the plan closes and the services branch shows the query.
        QTRY_COMPARE(f.router().currentLocation(), QString("/services?category=counseling"));
    }

    // In a narrow window a step's detail wraps, and its card grows to show the second line.
    void aNarrowWindowShowsEveryLineOfAStep()
    {
        Json plan = planWith(0, 0, 0, 0, 0, 0);
        plan["actions"] = Json::array({Json{{"title", "با نزدیک‌ترین مرکز تماس بگیرید"},
                                            {"detail", "«بانک رفاه کارگران، شعبه تهرانپارس» در حدود ۲ کیلومتری مرکز شهر"},
                                            {"target", nullptr}}});
        PlanFixture f(plan);
        // Resized after the page is built, so the step has to lay itself out again for the new
        // width.
        f.root->resize(420, 800);
        auto *step = f.page()->findChild<ListTile *>("planStep");
        QVERIFY(step);
        auto *detail = step->findChild<Text *>(QStringLiteral("subtitle"));
        // Guards the height check: with room for the text on one line, that check would pass
        // without any wrapping.
        QTRY_VERIFY(detail->width() > 0 && detail->width() < detail->sizeHint().width()); // it wraps
        // Compares the height given with the height the text needs at its present width. A card
        // that kept its one-line height would leave the label too short.
        QTRY_VERIFY2(detail->height() >= detail->heightForWidth(detail->width()),
                     qPrintable(QStringLiteral("%1 < %2").arg(detail->height()).arg(detail->heightForWidth(detail->width()))));
    }

    void offersShowTheirPercentAndArticlesOpenTheirSection()
    {
        // One offer and one article are needed, since the next lines edit entry 0 of each list.
        Json plan = planWith(0, 0, 1, 0, 1, 1);
        plan["offers"][0]["discount_percent"] = 15;
        plan["articles"][0]["section"] = "fathers";
        PlanFixture f(plan);
        // The sign comes before the digits in the string, and 15 is written in Persian digits.
        QCOMPARE(f.texts("offerPercent"), QStringList{"٪۱۵"});
        QTest::mouseClick(f.page()->findChild<ListTile *>("planArticle"), Qt::LeftButton);
        QTRY_COMPARE(f.router().currentLocation(), QString("/learn?section=fathers"));
        // Pushed on top: back returns to the plan.
        f.router().pop();
        QTRY_COMPARE(f.router().currentLocation(), routes::kPlan);
    }

    void feedbackIsReportedAndThanked()
    {
        PlanFixture f(planWith(0, 0, 0, 0, 0, 1));
        f.service.route("PATCH", "/solver/requests/42", ScriptedReply::json(200, "{}"));
        QTest::mouseClick(f.feedback()->button(FeedbackStatus::FoundService), Qt::LeftButton);
        QTRY_VERIFY(f.feedback()->isThanked());
        // Read only after the thanks have appeared, when the report is sure to have been sent.
        const RecordedRequest &sent = f.service.lastRequest();
        QCOMPARE(sent.method, QByteArray("PATCH"));
        QCOMPARE(sent.apiPath(), QString("/solver/requests/42"));
        QCOMPARE(sent.body, QByteArray(R"({"status":"found_service"})"));
        QVERIFY(!f.feedback()->button(FeedbackStatus::ReceivedService)->isVisible());
        QVERIFY(f.page()->findChild<Text *>("feedbackThanks")->isVisible());
    }

    void bothAnswersAreSentAsPressed()
    {
        // No busy state: a second answer before the first reply is sent as well.
        PlanFixture f(planWith(0, 0, 0, 0, 0, 1));
        // The replies are held back so that the second press happens while the first report is
        // still waiting.
        f.service.route("PATCH", "/solver/requests/42", ScriptedReply::delayed(300, 200, "{}"));
        QTest::mouseClick(f.feedback()->button(FeedbackStatus::FoundService), Qt::LeftButton);
        QTest::mouseClick(f.feedback()->button(FeedbackStatus::ReceivedService), Qt::LeftButton);
        QList<QByteArray> reports;
        // The assignment sits inside the macro so that each retry reads the record afresh and the
        // last reading is left for the comparison below.
        QTRY_COMPARE((reports = f.reports()).size(), 2);
        QCOMPARE(reports, (QList<QByteArray>{R"({"status":"found_service"})", R"({"status":"received_service"})"}));
        QTRY_VERIFY(f.feedback()->isThanked());
    }

    void savingThePlanAsPdf_data()
    {
        QTest::addColumn<QString>("folder"); // empty: a fresh writable folder
        QTest::addColumn<QString>("message");
        QTest::newRow("written") << QString() << "برنامه به‌صورت PDF ذخیره شد.";
        // Root ignores permission bits; the kernel's file system refuses everyone.
        QTest::newRow("refused") << "/proc" << PlanDocument::writeFailedMessage();
    }

    void savingThePlanAsPdf()
    {
        QFETCH(QString, folder);
        QFETCH(QString, message);
        PlanFixture f(planWith(1, 1, 0, 0, 0, 2));
        // Removed with its contents at the end of the row, the written PDF included.
        QTemporaryDir dir;
        // The name has no suffix on purpose: choosing "plan" must produce "plan.pdf", the file
        // looked for below.
        const QString path = QDir(folder.isEmpty() ? dir.path() : folder).filePath("plan");
        QTest::mouseClick(f.page()->findChild<Button *>("savePdfButton"), Qt::LeftButton);
        QFileDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = f.page()->findChild<QFileDialog *>("savePdfDialog")));
        // The proposed name carries the day.
        QVERIFY(dialog->selectedFiles().value(0).endsWith(PlanDocument::suggestedFileName(QDate::currentDate())));
        dialog->selectFile(path);
        // Called by name because QFileDialog declares accept() protected.
        QMetaObject::invokeMethod(dialog, "accept");
        // The message is awaited before the disk is looked at, so the save has ended one way or
        // the other.
        QTRY_COMPARE(f.snack(), message);
        QFile written(path + ".pdf");
        // The refused row must leave no file behind; only the written row goes on to check the
        // contents.
        QCOMPARE(written.exists(), folder.isEmpty());
        if (folder.isEmpty()) {
            QVERIFY(written.open(QIODevice::ReadOnly));
            // A PDF file starts with these five bytes, so an empty file or one of another format
            // fails here.
            QVERIFY(written.read(5) == "%PDF-");
        }
    }

    void withoutAPlanItSaysSo()
    {
        // Reached by its address alone: an explanation, no paper actions, nothing to crash on.
        PlanFixture f(planWith(0, 0, 0, 0, 0, 1));
        f.router().go(routes::kPlan);
        QTRY_VERIFY(f.page() && f.page()->isVisible());
        QVERIFY(!f.page()->plan());
        QVERIFY(f.page()->findChild<QWidget *>("empty_state"));
        // With no plan there is nothing to save, so the button must be absent and not merely
        // disabled.
        QVERIFY(!f.page()->findChild<Button *>("savePdfButton"));
    }

    void aFailedReportChangesNothing()
    {
        PlanFixture f(planWith(0, 0, 0, 0, 0, 1));
        f.service.route("PATCH", "/solver/requests/42", ScriptedReply::json(500, "{}"));
        Button *received = f.feedback()->button(FeedbackStatus::ReceivedService);
        QTest::mouseClick(received, Qt::LeftButton);
        QTRY_COMPARE(f.count("PATCH", "/solver/requests/42"), 1);
        // The count above shows only that the request arrived. The failed reply needs time to get
        // back, or the checks below would describe the card before it.
        f.settle();
        QVERIFY(!f.feedback()->isThanked());
        QVERIFY(received->isVisible() && received->isEnabled());
        // The failure is silent as well: no message, and the answer can be pressed again.
        QVERIFY(!platform::widgets::SnackBarHost::of(f.page())->current());
    }
};

// Supplies main() with the application object widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestPlanPage)
#include "test_plan_page.moc"
