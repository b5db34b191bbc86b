// The family form in onboarding and edit modes over a fake service: what it starts from, how its
// number fields are read, the save flow's requests and their order, failures, and the keyboard.

#include "app/features/family/data/family_repository.h"
#include "app/features/family/presentation/family_form.h"
#include "app/features/family/presentation/family_options.h"
#include "tests/app/family_fixture.h"

#include "platform/widgets/button.h"
#include "platform/widgets/dropdown.h"
#include "platform/widgets/segmented_button.h"
#include "platform/widgets/switch.h"
#include "platform/widgets/text.h"
#include "platform/widgets/text_field.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>

// Lets a ScriptedReply travel in a QVariant, which a test data column of that type needs. The
// macro specialises a Qt template, so it has to stand at global scope, outside the nestara
// namespace.
Q_DECLARE_METATYPE(nestara::test::ScriptedReply)

using namespace platform::widgets;
using platform::json::Json;

namespace nestara::test {

namespace {

// Opens `location` and waits for the form, laid out and ready to be clicked.
FamilyForm *openForm(FamilyFixture &f, const QString &location)
{
    // The edit page is pushed on top of the family page, as saveFlow expects edit mode to end on
    // /family after a save.
    if (location == routes::kFamilyEdit) {
        f.router().go(routes::kFamily);
        f.router().push(location);
    } else {
        f.router().go(location);
    }
    // The lookup is repeated on each poll because the form appears only after its data has loaded.
    // The height condition waits for the layout, since simulated clicks aim at the centre of a
    // widget. If no form turns up within five seconds the result is null, which callers must
    // check.
    FamilyForm *form = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            form = f.child<FamilyForm>("familyForm");
            return form && form->height() >= form->sizeHint().height();
        },
        5000);
    return form;
}

// Compares JSON values as text, which gives readable failures and keeps types apart: the number 1
// and the string "1" differ, and so do 2500 and 2500.0.
QString js(const Json &value) { return QString::fromStdString(value.dump()); }

// Replaces the whole content in one step and sends no key events, so earlier text in the field
// does not mix with the new.
void typeInto(TextField *field, const QString &text)
{
    field->setText(text);
}

} // namespace

// Each test that opens the form builds its own FamilyFixture, so scripted routes and recorded
// requests do not carry over from one test or data row to the next.
class FamilyFormTest : public QObject {
    Q_OBJECT

private slots:
    // Pins the reading rule: digits of either script, commas, outer blanks and a sign are
    // accepted, and text that is not a whole number gives 0 instead of an error.
    void numberFieldRules_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("value");
        QTest::newRow("persian digits with commas") << "۲,۵۰۰" << qint64(2500);
        QTest::newRow("latin") << "800" << qint64(800);
        QTest::newRow("surrounding blanks") << "  42 " << qint64(42);
        QTest::newRow("sign") << "+9" << qint64(9);
        QTest::newRow("negative") << "-7" << qint64(-7);
        QTest::newRow("letters") << "زیاد" << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
        // A fraction is rejected as a whole, giving 0 and not a truncated 12.
        QTest::newRow("fraction") << "12.5" << qint64(0);
        // Twenty digits exceed the 64-bit maximum of 9223372036854775807. The result is 0, not the
        // maximum or a wrapped value.
        QTest::newRow("too large") << "99999999999999999999" << qint64(0);
    }

    void numberFieldRules()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, value);
        // QCOMPARE wants both sides to have the same type, hence the cast to match the data
        // column.
        QCOMPARE(qint64(parseNumberField(typed)), value);
    }

    // Zero starts as an empty field, which parseNumberField reads back as 0, so the round trip
    // keeps the value. Other numbers start in Latin digits without grouping.
    void numberFieldStartingText()
    {
        QCOMPARE(numberFieldText(0), QString());
        QCOMPARE(numberFieldText(800), QString("800"));
        QCOMPARE(numberFieldText(25000000), QString("25000000"));
    }

    void startingEntries_data()
    {
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<QByteArray>("cities");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("income");
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QString>("sentCity"); // as JSON
        // The service answers with a JSON null for the profile. The form then starts from the
        // first city in the list, and that city's id is sent even though the user chose nothing.
        QTest::newRow("no profile: first city, starting profile") << QByteArray("null") << kTwoCities << "تهران" << ""
                                                                  << "تصمیم و گفت‌وگو" << "1";
        QTest::newRow("stored profile, income 800 in latin digits") << kStoredProfile << kTwoCities << "شیراز" << "800"
                                                                    << "دوران انتظار" << "2";
        // Without cities there is no id to fall back on, so the request carries city_id as null.
        QTest::newRow("no cities: empty list, null city") << QByteArray("null") << QByteArray("[]") << "" << ""
                                                          << "تصمیم و گفت‌وگو" << "null";
    }

    void startingEntries()
    {
        QFETCH(QByteArray, profile);
        QFETCH(QByteArray, cities);
        QFETCH(QString, city);
        QFETCH(QString, income);
        QFETCH(QString, stage);
        QFETCH(QString, sentCity);
        FamilyFixture f(profile, cities);
        FamilyForm *form = openForm(f, routes::kOnboarding);
        QVERIFY(form);
        QCOMPARE(f.child<Dropdown>("cityChoice")->currentText(), city);
        QCOMPARE(f.child<TextField>("incomeField")->text(), income);
        QCOMPARE(f.child<Dropdown>("stageChoice")->currentText(), stage);
        form->saveButton()->click();
        // The save runs asynchronously, so the test waits for the request. The wait also
        // guarantees that first() below has an element to return.
        QTRY_COMPARE(f.requests("PUT", "/me/family").size(), 1);
        QCOMPARE(js(AppWindow::body(f.requests("PUT", "/me/family").first())["city_id"]), sentCity);
    }

    void typedNumbersAreSavedAsParsed()
    {
        FamilyFixture f;
        FamilyForm *form = openForm(f, routes::kOnboarding);
        QVERIFY(form);
        typeInto(f.child<TextField>("incomeField"), "۲,۵۰۰");
        // Letters in a number field do not block the save; the field goes out as 0, following the
        // same rule as numberFieldRules.
        typeInto(f.child<TextField>("housingCostField"), "اجاره");
        form->saveButton()->click();
        QTRY_COMPARE(f.requests("PUT", "/me/family").size(), 1);
        const Json body = AppWindow::body(f.requests("PUT", "/me/family").first());
        QCOMPARE(js(body["monthly_income"]), js(Json(2500)));
        QCOMPARE(js(body["monthly_housing_cost"]), js(Json(0)));
    }

    // Starts from the stored profile, changes four entries through real key and mouse events, and
    // checks that the request carries the service's keys and not the displayed labels.
    void entriesAreSentWithTheirKeys()
    {
        FamilyFixture f(kStoredProfile);
        FamilyForm *form = openForm(f, routes::kFamilyEdit);
        QVERIFY(form);
        f.child<Dropdown>("maritalChoice")->setFocus();
        QTest::keyClick(f.child<Dropdown>("maritalChoice"), Qt::Key_Up); // married -> engaged
        auto *housing = f.child<Dropdown>("housingChoice");
        housing->setFocus();
        QTest::keyClick(housing, Qt::Key_Up); // rent -> owner
        QTest::mouseClick(f.child<QWidget>("moreChildren"), Qt::LeftButton);
        // The click goes to the inner toggle because a click without a position lands in the
        // centre of the given widget, and the centre of the row need not be the switch.
        QTest::mouseClick(f.child<SwitchRow>("insuranceSwitch")->toggle(), Qt::LeftButton);
        form->saveButton()->click();
        QTRY_COMPARE(f.requests("PUT", "/me/family").size(), 1);
        const Json body = AppWindow::body(f.requests("PUT", "/me/family").first());
        QCOMPARE(js(body["marital_status"]), js(Json("engaged")));
        QCOMPARE(js(body["housing_status"]), js(Json("owner")));
        QCOMPARE(js(body["children_count"]), js(Json(2)));
        QCOMPARE(js(body["has_insurance"]), js(Json(true)));
        // This field and the housing cost were not touched, so the two checks show that stored
        // values are sent along with the changed ones.
        QCOMPARE(js(body["mother_employment"]), js(Json("student")));
        QCOMPARE(js(body["monthly_housing_cost"]), js(Json(8000000)));
    }

    // An unknown stage is shown by its raw key, while an unknown city id has no name to show and
    // leaves the choice without a selection. Saving must return both unchanged, or opening and
    // saving the form would overwrite data it cannot display.
    void valuesTheFormDoesNotKnowAreShownAndKept()
    {
        Json profile = Json::parse(kStoredProfile.toStdString());
        profile["stage"] = "adoption";
        profile["city_id"] = 99;
        FamilyFixture f(QByteArray::fromStdString(profile.dump()));
        FamilyForm *form = openForm(f, routes::kFamilyEdit);
        QVERIFY(form);
        QCOMPARE(f.child<Dropdown>("stageChoice")->currentText(), QString("adoption"));
        QCOMPARE(f.child<Dropdown>("cityChoice")->currentIndex(), -1);
        form->saveButton()->click();
        QTRY_COMPARE(f.requests("PUT", "/me/family").size(), 1);
        const Json body = AppWindow::body(f.requests("PUT", "/me/family").first());
        QCOMPARE(js(body["stage"]), js(Json("adoption")));
        QCOMPARE(js(body["city_id"]), js(Json(99)));
    }

    void childrenStepper()
    {
        FamilyFixture f;
        QVERIFY(openForm(f, routes::kOnboarding));
        auto *fewer = f.child<QAbstractButton>("fewerChildren");
        auto *more = f.child<QAbstractButton>("moreChildren");
        auto *count = f.child<Text>("childrenCount");
        QCOMPARE(count->text(), QString("۰"));
        QVERIFY(!fewer->isEnabled());
        // Twelve presses from 0 reach a two-digit count, shown in Persian digits as ۱۲; one step
        // back then gives ۱۱.
        for (int i = 0; i < 12; ++i)
            more->click();
        QCOMPARE(count->text(), QString("۱۲"));
        QVERIFY(fewer->isEnabled());
        fewer->click();
        QCOMPARE(count->text(), QString("۱۱"));
    }

    void saveFlow_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("gender"); // segment index, -1 none
        QTest::addColumn<QByteArray>("nameBody"); // empty: no name update
        QTest::addColumn<QString>("endsOn");
        // The outer blanks are trimmed from the name, and segment 0 is sent as "female".
        QTest::newRow("onboarding with a name and gender") << "/onboarding" << "  سارا  " << 0
                                                          << QByteArray(R"({"name":"سارا","gender":"female"})") << "/home";
        // With no segment chosen the gender key is left out of the body instead of being sent as
        // null.
        QTest::newRow("onboarding without gender") << "/onboarding" << "علی" << -1 << QByteArray(R"({"name":"علی"})")
                                                   << "/home";
        // A name of blanks counts as no name, and then the chosen gender is not sent either: there
        // is no PATCH at all.
        QTest::newRow("onboarding with a blank name") << "/onboarding" << "   " << 1 << QByteArray() << "/home";
        QTest::newRow("edit mode never updates the name") << "/family/edit" << "" << -1 << QByteArray() << "/family";
    }

    // Runs one save from either mode and checks the writes in order: the name update comes first,
    // then the profile. Name, gender and the later button exist only in onboarding, so edit mode
    // expects a single PUT.
    void saveFlow()
    {
        QFETCH(QString, location);
        QFETCH(QString, name);
        QFETCH(int, gender);
        QFETCH(QByteArray, nameBody);
        QFETCH(QString, endsOn);
        FamilyFixture f;
        FamilyForm *form = openForm(f, location);
        QVERIFY(form);
        const bool onboarding = location == routes::kOnboarding;
        QCOMPARE(f.child<TextField>("nameField") != nullptr, onboarding);
        QCOMPARE(f.child<SegmentedButton>("genderSegments") != nullptr, onboarding);
        QCOMPARE(form->laterButton() != nullptr, onboarding);
        if (onboarding) {
            typeInto(f.child<TextField>("nameField"), name);
            if (gender >= 0)
                QTest::mouseClick(f.child<SegmentedButton>("genderSegments")->segment(gender), Qt::LeftButton);
        }
        // Forgets the requests made while the form was opening. Without this, the profile GET from
        // loading would satisfy the final check even if nothing was fetched after the save.
        f.service.clearRequests();
        form->saveButton()->click();
        QTRY_COMPARE(f.location(), endsOn);
        QList<QByteArray> order;
        // Reads are skipped because pages fetch data at their own pace; only the order of the
        // writes is fixed.
        for (const RecordedRequest &r : f.service.requests())
            if (r.method != "GET")
                order << r.method + ' ' + r.apiPath().toUtf8();
        const QList<QByteArray> expected =
            nameBody.isEmpty() ? QList<QByteArray>{"PUT /me/family"} : QList<QByteArray>{"PATCH /me", "PUT /me/family"};
        QCOMPARE(order, expected);
        // The body is compared byte for byte, so the order of the keys and the spacing count too.
        if (!nameBody.isEmpty())
            QCOMPARE(f.requests("PATCH", "/me").first().body, nameBody);
        // The saved profile and the user record are fetched again.
        f.router().go(routes::kFamily);
        QTRY_VERIFY(!f.requests("GET", "/me/family").isEmpty());
    }

    void laterSendsNothing()
    {
        FamilyFixture f;
        FamilyForm *form = openForm(f, routes::kOnboarding);
        QVERIFY(form);
        typeInto(f.child<TextField>("nameField"), "سارا");
        form->laterButton()->click();
        QTRY_COMPARE(f.location(), QString("/home"));
        // Gives a late write time to be recorded before the loop looks for one. Reads are allowed,
        // as the home page may load data; the typed name must simply be dropped.
        f.settle();
        for (const RecordedRequest &r : f.service.requests())
            QCOMPARE(r.method, QByteArray("GET"));
    }

    void secondPressWhileSavingSendsOnce()
    {
        FamilyFixture f;
        // The delayed reply keeps the first save open while the second click and the Return key
        // arrive.
        f.service.route("PUT", "/me/family", ScriptedReply::delayed(300, 200, kStoredProfile));
        FamilyForm *form = openForm(f, routes::kOnboarding);
        QVERIFY(form);
        Button *save = form->saveButton();
        QTest::mouseClick(save, Qt::LeftButton);
        // Checked without waiting: the button has to be disabled within the first click itself, or
        // a quick second press could slip through.
        QVERIFY(!save->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);
        QTest::keyClick(save, Qt::Key_Return);
        QTRY_COMPARE(f.location(), QString("/home"));
        QCOMPARE(f.requests("PUT", "/me/family").size(), 1);
    }

    void failedSaveShowsTheMessageAndKeepsTheEntries_data()
    {
        QTest::addColumn<QByteArray>("failing"); // the request that fails
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("message");
        // Used only as zero or not zero: 1 means that at least one PUT is expected, 0 that none
        // may be sent.
        QTest::addColumn<int>("profileSaves");
        QTest::newRow("unreachable service") << QByteArray("PUT") << ScriptedReply::dropped()
                                             << "ارتباط با سرور برقرار نشد. اتصال اینترنت را بررسی کنید." << 1;
        // A detail in the error reply is shown word for word. The next row sends an empty object,
        // so the general message appears instead.
        QTest::newRow("the service's detail") << QByteArray("PUT") << ScriptedReply::json(422, R"({"detail": "شهر نامعتبر است"})")
                                              << "شهر نامعتبر است" << 1;
        QTest::newRow("a failed name update saves no profile") << QByteArray("PATCH") << ScriptedReply::json(500, "{}")
                                                               << "خطایی رخ داد. دوباره تلاش کنید." << 0;
    }

    void failedSaveShowsTheMessageAndKeepsTheEntries()
    {
        QFETCH(QByteArray, failing);
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, message);
        QFETCH(int, profileSaves);
        FamilyFixture f;
        f.service.route(failing, failing == "PUT" ? "/me/family" : "/me", reply);
        FamilyForm *form = openForm(f, routes::kOnboarding);
        QVERIFY(form);
        // The name makes the save begin with PATCH /me. In the PUT rows that step has to succeed
        // before the scripted failure is reached.
        typeInto(f.child<TextField>("nameField"), "سارا");
        typeInto(f.child<TextField>("incomeField"), "1200");
        form->saveButton()->click();
        QTRY_COMPARE(f.snack(), message);
        // The button must come back after a failure so that the user can try again with the
        // entries still in place.
        QTRY_VERIFY(form->saveButton()->isEnabled());
        QCOMPARE(f.location(), QString("/onboarding"));
        QCOMPARE(f.child<TextField>("incomeField")->text(), QString("1200"));
        // The network layer may resend an idempotent request once on a dropped connection.
        QCOMPARE(f.requests("PUT", "/me/family").isEmpty(), profileSaves == 0);
    }

    void failedCitiesOfferARetry()
    {
        FamilyFixture f;
        f.service.route("GET", "/cities", ScriptedReply::json(500, "{}"));
        f.router().go(routes::kOnboarding);
        QAbstractButton *retry = nullptr;
        QTRY_VERIFY((retry = f.child<QAbstractButton>("async_retry")) != nullptr);
        QVERIFY(!f.child<FamilyForm>("familyForm"));
        // The good reply is scripted before the click, so the new request that the retry starts
        // finds it.
        f.service.route("GET", "/cities", ScriptedReply::json(200, kTwoCities));
        retry->click();
        QTRY_VERIFY(f.child<FamilyForm>("familyForm"));
    }

    void failedProfileShowsTheErrorWithoutRetry()
    {
        FamilyFixture f(R"({"children_count": null})");
        f.router().go(routes::kOnboarding);
        // Waiting for the error comes first. The two absence checks below would pass trivially
        // while the page was still loading.
        QTRY_VERIFY(f.child<QWidget>("async_error"));
        QVERIFY(!f.child<QWidget>("async_retry"));
        QVERIFY(!f.child<FamilyForm>("familyForm"));
    }

    void reloadedProfileKeepsTheEntries()
    {
        FamilyFixture f(kStoredProfile);
        FamilyForm *form = openForm(f, routes::kFamilyEdit);
        QVERIFY(form);
        typeInto(f.child<TextField>("housingCostField"), "123");
        Json changed = Json::parse(kStoredProfile.toStdString());
        changed["monthly_housing_cost"] = 1;
        f.service.route("GET", "/me/family", ScriptedReply::json(200, QByteArray::fromStdString(changed.dump())));
        // Counted before the invalidation, so that the wait below recognises the reload and not
        // the request from opening the form.
        const int before = f.requests("GET", "/me/family").size();
        f.context.container().invalidate(familyProfileProvider);
        QTRY_COMPARE(f.requests("GET", "/me/family").size(), before + 1);
        // The count rises when the request is made, so the reply still has to arrive and be
        // applied before the entries are checked.
        f.settle();
        // The same pointer shows that the form was kept and not rebuilt. The field must then hold
        // the typed 123, not the reloaded 1.
        QCOMPARE(f.child<FamilyForm>("familyForm"), form);
        QCOMPARE(f.child<TextField>("housingCostField")->text(), QString("123"));
    }

    // A short window scrolls the form instead of squeezing its fields.
    void shortWindowsScrollAndKeepTheFieldsWhole_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide and short") << QSize(1280, 720);
        QTest::newRow("narrow") << QSize(600, 900);
    }

    void shortWindowsScrollAndKeepTheFieldsWhole()
    {
        QFETCH(QSize, size);
        FamilyFixture f;
        // Resized before the form opens, so its first layout already happens at the tested size.
        f.root->resize(size);
        FamilyForm *form = openForm(f, routes::kOnboarding);
        QVERIFY(form);
        // A maximum above 0 means the content is taller than the viewport, so the form really
        // scrolls at this size.
        QTRY_VERIFY(f.page()->findChild<QScrollArea *>()->verticalScrollBar()->maximum() > 0);
        for (const char *name : {"nameField", "genderSegments", "cityChoice", "stageChoice", "childrenRow", "incomeField",
                                 "housingCostField", "motherJobChoice", "insuranceSwitch", "saveButton", "laterButton"}) {
            auto *control = f.child<QWidget>(name);
            QTRY_VERIFY2(control->height() >= control->sizeHint().height(), name);
        }
        // Tab to the last control scrolls it into view.
        form->saveButton()->setFocus();
        QTest::keyClick(form->saveButton(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), form->laterButton());
        // A widget scrolled out of the viewport still reports itself visible, but its visible
        // region is empty, so the region is what proves the scroll.
        QTRY_VERIFY(!form->laterButton()->visibleRegion().isEmpty());
    }

    void keyboardReachesEveryControlInReadingOrder()
    {
        FamilyFixture f;
        QVERIFY(openForm(f, routes::kOnboarding));
        const QStringList expected{"nameField", "genderSegments", "cityChoice", "maritalChoice", "stageChoice",
                                   "moreChildren", "incomeField", "housingChoice", "housingCostField",
                                   "fatherJobChoice", "motherJobChoice", "insuranceSwitch", "saveButton", "laterButton"};
        // Start from the name field and walk forward with Tab; "one fewer child" is disabled at 0.
        f.child<TextField>("nameField")->lineEdit()->setFocus();
        QStringList visited;
        static const QRegularExpression persian(QStringLiteral("[\\x{0600}-\\x{06FF}]"));
        // The limit of 40 ends the walk if focus gets stuck, yet leaves room for controls that
        // take several Tab stops among the 14 expected.
        for (int i = 0; i < 40 && visited.size() < expected.size(); ++i) {
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus);
            // The named control a focused inner widget belongs to.
            QWidget *control = focus;
            while (control && !expected.contains(control->objectName()))
                control = control->parentWidget();
            // Consecutive stops inside one control are recorded once, and focus outside the named
            // controls is passed over. Returning to a control after visiting another adds it
            // again, which makes the final comparison fail.
            if (control && (visited.isEmpty() || visited.last() != control->objectName())) {
                visited << control->objectName();
                // The name is asked of the widget that holds the focus, not of its named parent,
                // because that is what a screen reader announces. One character from the range
                // U+0600 to U+06FF is enough.
                const QAccessibleInterface *a11y = QAccessible::queryAccessibleInterface(focus);
                QVERIFY2(a11y && a11y->text(QAccessible::Name).contains(persian),
                         qPrintable(control->objectName() + " has no Persian accessible name"));
            }
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        QCOMPARE(visited, expected);
    }
};

} // namespace nestara::test

QTEST_MAIN(nestara::test::FamilyFormTest)
#include "test_family_form.moc"
