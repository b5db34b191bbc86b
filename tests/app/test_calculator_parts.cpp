// The calculator's inputs and its result view, driven as widgets: starting entries, what a
// request holds, the counters' bounds and what a result shows.

#include "app/core/theme/app_palette.h"
#include "app/core/theme/app_theme.h"
#include "app/features/solver/presentation/calculation_result_view.h"
#include "app/features/solver/presentation/calculator_form.h"
#include "app/features/solver/presentation/counter_row.h"
#include "app/resources/fonts.h"
#include "app/shared/widgets/decor.h"
#include "tests/support/model_samples.h"

#include "platform/widgets/button.h"
#include "platform/widgets/text.h"
#include "platform/widgets/text_field.h"
#include "platform/widgets/theme_scope.h"

#include "tests/app/themed_window.h"

#include <QTest>
#include <QVBoxLayout>

using namespace nestara;
using namespace platform::widgets;
namespace samples = nestara::test::samples;
using samples::Json;

namespace {

// Gives the tested widget a fixed 760 by 900 themed window. The tests create the content with new,
// hand it over here and don't delete it themselves; they use their pointer only while the window
// is in scope.
struct Window : test::ThemedWindow {
    explicit Window(QWidget *content) : ThemedWindow(content, {760, 900}) {}
};

// Builds the cities through fromJson, as a reply would be read. The order matters: id 1 comes
// first, and that is the city expected when there is no profile.
std::vector<City> cities() { return {City::fromJson(samples::city(1, "تهران")), City::fromJson(samples::city(2, "اصفهان"))}; }

QString textOf(const QWidget *root, const char *name)
{
    const auto *text = root->findChild<Text *>(QString::fromLatin1(name));
    return text ? text->text() : QStringLiteral("<none>");
}

// Takes the first Text inside each title, so a SectionTitle without one would crash here. Callers
// compare the whole list, which checks the order and catches an extra section as well as a missing
// one.
QStringList sectionTitles(const QWidget *root)
{
    QStringList out;
    for (const SectionTitle *s : root->findChildren<SectionTitle *>())
        out << s->findChild<Text *>()->text();
    return out;
}

} // namespace

class TestCalculatorParts : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots, and a failure here stops them from running.
    // The fonts are therefore in place before any widget is built and measured.
    void initTestCase() { QVERIFY(installBundledFonts()); }

    void startingEntries_data()
    {
        QTest::addColumn<bool>("withProfile");
        QTest::addColumn<bool>("withCities");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("no profile: the first city, empty amounts as 0, defaults")
            << false << true
            << QByteArray(R"({"city_id":1,"monthly_income":0,"monthly_housing_cost":0,"housing_status":"rent","current_children":0,"planned_children":1,"mother_employment":"none"})");
        // With no cities to choose from, the request carries an explicit null for city_id; the key
        // is not left out.
        QTest::newRow("no profile and no cities: no city")
            << false << false
            << QByteArray(R"({"city_id":null,"monthly_income":0,"monthly_housing_cost":0,"housing_status":"rent","current_children":0,"planned_children":1,"mother_employment":"none"})");
        QTest::newRow("the profile's values")
            << true << true
            << QByteArray(R"({"city_id":2,"monthly_income":25000000,"monthly_housing_cost":8000000,"housing_status":"rent","current_children":1,"planned_children":1,"mother_employment":"student"})");
    }

    void startingEntries()
    {
        QFETCH(bool, withProfile);
        QFETCH(bool, withCities);
        QFETCH(QByteArray, sent);
        // Stays empty unless the row asks for a profile, which is how the form is told that the
        // family has none.
        std::optional<FamilyProfile> profile;
        if (withProfile)
            profile = FamilyProfile::fromJson(samples::profile());
        auto *form = new CalculatorForm(withCities ? cities() : std::vector<City>{}, profile);
        Window w(form);
        // Reads the request straight from the form, with no click or service involved, so a
        // mismatch comes from the form's starting values or their serialisation.
        QCOMPARE(QByteArray::fromStdString(form->request().toJson().dump()), sent);
    }

    // Text that can't be read as an amount counts as 0. That covers the overflow row too: its
    // number is far above the qint64 limit of about 9.2 × 10^18, and it gives 0 rather than being
    // cut to the largest value.
    void typedAmountsAreRead_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("read");
        QTest::newRow("grouped persian digits") << "۲۵,۰۰۰,۰۰۰" << qint64(25000000);
        QTest::newRow("blanks around") << "  1200 " << qint64(1200);
        QTest::newRow("words") << "نمی‌دانم" << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("overflow") << "99999999999999999999999" << qint64(0);
    }

    void typedAmountsAreRead()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, read);
        auto *form = new CalculatorForm(cities(), std::nullopt);
        Window w(form);
        // The same text goes into both amount fields, so each row proves they are read by the same
        // rules.
        form->findChild<TextField *>("incomeField")->setText(typed);
        form->findChild<TextField *>("housingCostField")->setText(typed);
        QCOMPARE(form->request().monthlyIncome, read);
        QCOMPARE(form->request().monthlyHousingCost, read);
    }

    void countersKeepTheirBounds()
    {
        auto *form = new CalculatorForm(cities(), std::nullopt);
        Window w(form);
        auto *current = form->findChild<CounterRow *>("currentChildren");
        // Without a profile the count starts at its lower bound of 0, so minus is disabled from
        // the start and the click below must change nothing.
        QVERIFY(!current->minusButton()->isEnabled());
        QTest::mouseClick(current->minusButton(), Qt::LeftButton);
        QCOMPARE(current->value(), 0);
        QTest::mouseClick(current->plusButton(), Qt::LeftButton);
        QCOMPARE(current->value(), 1);
        QVERIFY(current->minusButton()->isEnabled());

        auto *planned = form->findChild<CounterRow *>("plannedMembers");
        // From the starting value of 1, six clicks would reach 7; the value has to stop at 5.
        for (int i = 0; i < 6; ++i)
            QTest::mouseClick(planned->plusButton(), Qt::LeftButton);
        QCOMPARE(planned->value(), 5);
        QVERIFY(planned->plusButton()->isEnabled());
        QCOMPARE(textOf(planned, "counterValue"), QString("۵"));
        // Six steps down from 5 would give -1. This counter stops at 1, unlike the current
        // children, which may be 0.
        for (int i = 0; i < 6; ++i)
            QTest::mouseClick(planned->minusButton(), Qt::LeftButton);
        QCOMPARE(planned->value(), 1);
        QVERIFY(!planned->minusButton()->isEnabled());
        // The request follows the clicks: planned is back at 1, and current is 1 from the single
        // plus click above.
        QCOMPARE(form->request().plannedChildren, 1);
        QCOMPARE(form->request().currentChildren, 1);
    }

    // The fraction is support divided by gross: 1,000,000 / 4,000,000 = 0.25. Support of three
    // times the gross is held at 1.0, and a gross of 0, which can't be divided by, has no bar at
    // all.
    void theCoverageBar_data()
    {
        QTest::addColumn<qint64>("gross");
        QTest::addColumn<qint64>("support");
        QTest::addColumn<qreal>("fraction"); // negative: no bar
        QTest::newRow("no gross, no bar") << qint64(0) << qint64(0) << -1.0;
        QTest::newRow("a quarter") << qint64(4000000) << qint64(1000000) << 0.25;
        QTest::newRow("support above gross is full") << qint64(1000000) << qint64(3000000) << 1.0;
    }

    void theCoverageBar()
    {
        QFETCH(qint64, gross);
        QFETCH(qint64, support);
        QFETCH(qreal, fraction);
        auto *view = new CalculationResultView(CalculationResult::fromJson(samples::calculationResultWith(gross, support)));
        Window w(view);
        auto *bar = view->findChild<CoverageBar *>();
        // The negative fraction is only a marker in the table. Returning here keeps it from being
        // compared with a bar that must not exist.
        if (fraction < 0) {
            QVERIFY(!bar);
            return;
        }
        QVERIFY(bar);
        QCOMPARE(bar->fraction(), fraction);
    }

    void whatAResultShows()
    {
        auto *view = new CalculationResultView(CalculationResult::fromJson(samples::calculationResultWith(4000000, 1000000)));
        Window w(view);
        // The net cost is gross less support, 4,000,000 - 1,000,000, written with Persian digits
        // and separators.
        QCOMPARE(textOf(view, "netMonthlyCost"), QString("۳,۰۰۰,۰۰۰ تومان"));
        QCOMPARE(textOf(view, "shareOfIncome"), QString("حدود ۱۲.۵٪ درآمد خانوار"));
        QCOMPARE(textOf(view, "supportShare"), QString("۱,۰۰۰,۰۰۰ تومان از ۴,۰۰۰,۰۰۰ تومان با حمایت‌ها پوشش داده می‌شود"));
        QCOMPARE(view->findChildren<QWidget *>("amountRow").size(), 3); // one line and the two one-time rows
        QCOMPARE(view->findChildren<QWidget *>("tipRow").size(), 1);
        QCOMPARE(sectionTitles(view), (QStringList{"جزئیات هزینه ماهانه", "پیشنهادها", "حمایت‌هایی که به شما تعلق می‌گیرد"}));
    }

    void anEmptyResultShowsItsFrame()
    {
        Json empty = samples::calculationResultWith(4000000, 1000000);
        // The lists are emptied, not erased: a result with a missing key is rejected, while an
        // empty list is a valid answer.
        empty["lines"] = Json::array();
        empty["tips"] = Json::array();
        empty["benefits"] = Json::array();
        auto *view = new CalculationResultView(CalculationResult::fromJson(empty));
        Window w(view);
        // The benefits heading goes away with its list, but the cost and tips headings stay. Of
        // the three amount rows in a full result, the one for the line is gone and the two
        // one-time rows remain.
        QCOMPARE(sectionTitles(view), (QStringList{"جزئیات هزینه ماهانه", "پیشنهادها"}));
        QCOMPARE(view->findChildren<QWidget *>("amountRow").size(), 2);
        QVERIFY(view->findChild<QWidget *>("resultSummary"));
    }

    void aNewResultReplacesTheOld()
    {
        auto *form = new CalculatorForm(cities(), std::nullopt);
        Window w(form);
        form->showResult(new CalculationResultView(CalculationResult::fromJson(samples::calculationResultWith(4000000, 1000000))));
        form->showResult(new CalculationResultView(CalculationResult::fromJson(samples::calculationResultWith(2000000, 0))));
        // Waits for the count to drop to one, because the replaced view may live until the event
        // loop has run.
        QTRY_COMPARE(form->findChildren<CalculationResultView *>().size(), 1);
        // Confirms that the view left is the second one: 2,000,000 - 0 = 2,000,000, where the
        // first would show 3,000,000.
        QCOMPARE(textOf(form->result(), "netMonthlyCost"), QString("۲,۰۰۰,۰۰۰ تومان"));
    }
};

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestCalculatorParts)
#include "test_calculator_parts.moc"
