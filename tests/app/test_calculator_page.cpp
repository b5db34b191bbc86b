// The support calculator over the fake service: what a calculation sends, a result shown, and
// failures that keep the earlier result. The inputs and the result view have their own test.

#include "app/app.h"
#include "app/core/router/app_router.h"
#include "app/features/solver/presentation/calculation_result_view.h"
#include "app/features/solver/presentation/calculator_form.h"
#include "app/features/solver/presentation/calculator_page.h"
#include "app/features/solver/presentation/counter_row.h"
#include "tests/support/app_window.h"
#include "tests/support/model_samples.h"
#include "tests/support/test_helpers.h"

#include "platform/widgets/button.h"
#include "platform/widgets/dropdown.h"
#include "platform/widgets/snack_bar.h"
#include "platform/widgets/text.h"
#include "platform/widgets/text_field.h"

#include <QScrollArea>
#include <QTest>

using namespace nestara;
using namespace nestara::test;
using platform::widgets::Button;
using platform::widgets::Text;

namespace {

using samples::Json;

// dump() writes JSON without spaces, and a null Json becomes the text "null", so a family with no
// profile still gets a body to parse.
QByteArray bytes(const Json &json) { return QByteArray::fromStdString(json.dump()); }

// Scripts the replies before opening the page, so loading can't outrun them. The lookups search
// the widget tree again on every call, so they follow the page as it loads and as results are
// swapped.
struct CalculatorFixture : AppWindow {
    // `profile`: the stored profile's JSON, or null for a family that has none.
    explicit CalculatorFixture(const Json &profile)
        : AppWindow({.replies = {{{"GET", "/cities"}, bytes(Json::array({samples::city(1, "تهران"), samples::city(2, "اصفهان")}))},
                                 {{"GET", "/me/family"}, bytes(profile)},
                                 {{"POST", "/calculator"}, bytes(samples::calculationResultWith(4000000, 1000000))}}})
    {
        go(routes::kHome);
        push(routes::kCalculator);
    }

    CalculatorPage *page() const { return root->findChild<CalculatorPage *>(); }
    // Null until the page has built its form. button(), counter() and resultView() use it
    // unchecked, so a test has to wait with QTRY_VERIFY(f.form()) before calling them.
    CalculatorForm *form() const { return page() ? page()->findChild<CalculatorForm *>() : nullptr; }
    Button *button() const { return form()->calculateButton(); }
    CounterRow *counter(const char *name) const { return form()->findChild<CounterRow *>(name); }
    // Clicks with the mouse rather than calling a slot, so a disabled button ignores it just as it
    // would for a user.
    void calculate() { QTest::mouseClick(button(), Qt::LeftButton); }
    QList<RecordedRequest> calculations() const { return requests("POST", "/calculator"); }
    CalculationResultView *resultView() const { return form()->findChild<CalculationResultView *>(); }
    // Needs a result on show and a Text of that name in it; neither pointer is checked.
    QString resultText(const char *name) const { return resultView()->findChild<Text *>(name)->text(); }
};

} // namespace

class TestCalculatorPage : public QObject {
    Q_OBJECT

private slots:
    // The expected bodies are compared byte for byte, so the order of the keys counts as well as
    // their values.
    void startingEntriesAndWhatIsSent_data()
    {
        QTest::addColumn<bool>("withProfile");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("no profile: defaults, first city, empty amounts sent as 0")
            << false
            << QByteArray(R"({"city_id":1,"monthly_income":0,"monthly_housing_cost":0,"housing_status":"rent","current_children":0,"planned_children":1,"mother_employment":"none"})");
        QTest::newRow("the profile's values")
            << true
            << QByteArray(R"({"city_id":2,"monthly_income":25000000,"monthly_housing_cost":8000000,"housing_status":"rent","current_children":1,"planned_children":1,"mother_employment":"student"})");
    }

    void startingEntriesAndWhatIsSent()
    {
        QFETCH(bool, withProfile);
        QFETCH(QByteArray, sent);
        CalculatorFixture f(withProfile ? samples::profile() : Json(nullptr));
        QTRY_VERIFY(f.form());
        f.calculate();
        // The request may go out after the click returns, hence the wait. Exactly one must be
        // recorded, which also makes constFirst() valid on the next line.
        QTRY_COMPARE(f.calculations().size(), 1);
        QCOMPARE(f.calculations().constFirst().body, sent);
    }

    void failuresKeepTheEarlierResult_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // Both malformed bodies start from a good result and spoil one key, so that key alone can
        // cause the failure. They arrive with status 200, which shows that success depends on the
        // body being readable too.
        Json missing = samples::calculationResultWith(4000000, 1000000);
        missing.erase("tips");
        Json wrongType = samples::calculationResultWith(4000000, 1000000);
        wrongType["gross_monthly_cost"] = "زیاد";
        QTest::newRow("a key missing") << bytes(missing) << 200 << "خطایی رخ داد. دوباره تلاش کنید.";
        QTest::newRow("a wrong type") << bytes(wrongType) << 200 << "خطایی رخ داد. دوباره تلاش کنید.";
        QTest::newRow("the server's detail") << QByteArray(R"({"detail": "شهر نامعتبر است"})") << 422 << "شهر نامعتبر است";
    }

    void failuresKeepTheEarlierResult()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QString, message);
        CalculatorFixture f(Json(nullptr));
        QTRY_VERIFY(f.form());
        f.calculate();
        QTRY_VERIFY(f.resultView());
        auto *first = f.resultView();
        // Replaces the reply only after the first calculation has succeeded; set any earlier,
        // there would be no result to keep.
        f.service.route("POST", "/calculator", ScriptedReply::json(status, reply));
        f.calculate();
        QTRY_COMPARE(f.snack(), message);
        QTRY_VERIFY(f.button()->isEnabled());
        // Compares pointers, so a rebuilt view with the same text would fail. The amount below is
        // still the first reply's: 4,000,000 - 1,000,000 = 3,000,000.
        QCOMPARE(f.resultView(), first);
        QCOMPARE(f.resultText("netMonthlyCost"), QString("۳,۰۰۰,۰۰۰ تومان"));
    }

    void theResultTakesItsFullHeight()
    {
        // The result arrives after the page is laid out: the page grows and scrolls rather than
        // squeezing the inputs and the result into the window.
        CalculatorFixture f(Json(nullptr));
        QTRY_VERIFY(f.form());
        f.calculate();
        QTRY_VERIFY(f.resultView());
        QTRY_VERIFY(f.resultView()->height() >= f.resultView()->sizeHint().height());
        // Looks at the form's direct children only, and passes the class name so a failure tells
        // which one was squeezed.
        for (QWidget *input : f.form()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            QVERIFY2(input->height() >= input->sizeHint().height(), input->metaObject()->className());
    }

    void theResultIsBroughtIntoSight()
    {
        // Under the button, the result would land below the window's edge: the page scrolls to it,
        // so pressing "محاسبه" visibly gives an answer.
        CalculatorFixture f(Json(nullptr));
        // Makes the window short before calculating, so the result has to be scrolled to.
        f.root->resize(1000, 560);
        QTRY_VERIFY(f.form());
        f.calculate();
        QTRY_VERIFY(f.resultView());
        auto *summary = f.resultView()->findChild<QWidget *>(QStringLiteral("resultSummary"));
        QVERIFY(summary);
        auto *viewport = f.page()->findChild<QScrollArea *>(QStringLiteral("pageScroll"))->viewport();
        // Maps the summary's corner into viewport coordinates and requires the whole rectangle to
        // fit. In a viewport 500 high, a summary 120 high passes at y = 380 but not at y = 450,
        // where it would end at 570.
        const auto inSight = [&] { return viewport->rect().contains(QRect(summary->mapTo(viewport, QPoint()), summary->size())); };
        // Waits for the layout first: a summary not yet given its height could fit the viewport
        // without being readable.
        QTRY_VERIFY(summary->isVisible() && summary->height() >= summary->minimumSizeHint().height());
        QTRY_VERIFY(inSight());
    }

    void onlyOneCalculationWhileBusy()
    {
        CalculatorFixture f(Json(nullptr));
        // The delay keeps the first calculation pending long enough for the second click to fall
        // inside it.
        f.service.route("POST", "/calculator", ScriptedReply::delayed(300, 200, bytes(samples::calculationResultWith(4000000, 1000000))));
        QTRY_VERIFY(f.form());
        f.calculate();
        // Checked without waiting: the button has to be disabled by the time the click returns, or
        // a quick second click could send again.
        QVERIFY(!f.button()->isEnabled());
        f.calculate();
        QTRY_VERIFY(f.resultView());
        // Counted after the result has arrived, so a request sent by the second click would have
        // had time to be recorded.
        QCOMPARE(f.calculations().size(), 1);
    }
};

QTEST_MAIN(TestCalculatorPage)
#include "test_calculator_page.moc"
