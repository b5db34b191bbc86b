// The family page over a fake service: the profile card's rows and prompt, the links it pushes,
// the sign-out, a failed profile, and the keyboard.

#include "app/core/network/error_message.h"
#include "app/core/storage/token_storage.h"
#include "app/features/family/presentation/family_cards.h"
#include "app/features/family/presentation/family_form.h"
#include "tests/app/family_fixture.h"

#include "platform/widgets/dropdown.h"
#include "platform/widgets/list_tile.h"
#include "platform/widgets/text.h"

#include <QAccessible>
#include <QApplication>
#include <QRegularExpression>

using namespace platform::widgets;
using platform::json::Json;

namespace nestara::test {

namespace {

// Goes to the family route and polls for up to 5 seconds until the card exists. The wait's own
// result is dropped because the lambda stores each lookup in `card`: a timeout leaves it null, so
// callers check the pointer before using it. The card turns up with or without a stored profile.
FamilyProfileCard *openFamily(FamilyFixture &f)
{
    f.router().go(routes::kFamily);
    FamilyProfileCard *card = nullptr;
    (void)QTest::qWaitFor([&] { return (card = f.child<FamilyProfileCard>("familyProfileCard")) != nullptr; }, 5000);
    return card;
}

// The value shown on the card's row `name`, or "<none>".
QString rowValue(FamilyProfileCard *card, const char *name)
{
    auto *row = card->findChild<QWidget *>(QString::fromLatin1(name));
    return row ? row->findChild<Text *>(QStringLiteral("value"))->text() : QStringLiteral("<none>");
}

// Takes the stored profile and replaces one field, so a data row built from it differs from the
// "stored profile" row in that field alone.
QByteArray profileWith(const char *key, const Json &value)
{
    Json profile = Json::parse(kStoredProfile.toStdString());
    profile[key] = value;
    return QByteArray::fromStdString(profile.dump());
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in `_data` fills the table for the
// slot it is named after. Every test builds its own fixture, so routes, sign-in state and location
// never carry over from one test or row to the next.
class FamilyPageTest : public QObject {
    Q_OBJECT

private slots:
    void profileRows_data()
    {
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<QByteArray>("cities");
        // The order matters: profileRows() reads this list by index, 0 for the city up to 4 for
        // the income.
        QTest::addColumn<QStringList>("values"); // city, stage, children, housing, income
        QTest::newRow("stored profile") << kStoredProfile << kTwoCities
                                        << QStringList{"شیراز", "دوران انتظار", "۱", "مستأجر", "۸۰۰ تومان"};
        // An income of 0 must remove the row, not show a zero amount.
        QTest::newRow("income 0 hides its row") << profileWith("monthly_income", 0) << kTwoCities
                                                << QStringList{"شیراز", "دوران انتظار", "۱", "مستأجر", "<none>"};
        // 25000000 has to come out as ۲۵,۰۰۰,۰۰۰: Persian digits, in groups of three, with a Latin
        // comma between the groups.
        QTest::newRow("income grouped in persian digits")
            << profileWith("monthly_income", 25000000) << kTwoCities
            << QStringList{"شیراز", "دوران انتظار", "۱", "مستأجر", "۲۵,۰۰۰,۰۰۰ تومان"};
        QTest::newRow("unknown stage shown as sent") << profileWith("stage", "adoption") << kTwoCities
                                                     << QStringList{"شیراز", "adoption", "۱", "مستأجر", "۸۰۰ تومان"};
        QTest::newRow("unknown housing shown as sent") << profileWith("housing_status", "dorm") << kTwoCities
                                                       << QStringList{"شیراز", "دوران انتظار", "۱", "dorm", "۸۰۰ تومان"};
        // No city in the list has id 99. The expected city differs from the one in the "stored
        // profile" row, so the fallback cannot be mistaken for a normal match.
        QTest::newRow("city not in the list: the first city") << profileWith("city_id", 99) << kTwoCities
                                                              << QStringList{"تهران", "دوران انتظار", "۱", "مستأجر", "۸۰۰ تومان"};
        // With an empty list there is no first city to fall back on either, while the rows that
        // need only the profile stay as they were.
        QTest::newRow("no cities: a dash") << kStoredProfile << QByteArray("[]")
                                           << QStringList{"—", "دوران انتظار", "۱", "مستأجر", "۸۰۰ تومان"};
    }

    void profileRows()
    {
        QFETCH(QByteArray, profile);
        QFETCH(QByteArray, cities);
        QFETCH(QStringList, values);
        FamilyFixture f(profile, cities);
        FamilyProfileCard *card = openFamily(f);
        QVERIFY(card);
        // The city depends on the cities list as well as on the profile, so it is polled. The
        // other rows are read once, straight after it.
        QTRY_COMPARE(rowValue(card, "cityRow"), values[0]);
        QCOMPARE(rowValue(card, "stageRow"), values[1]);
        QCOMPARE(rowValue(card, "childrenRow"), values[2]);
        QCOMPARE(rowValue(card, "housingRow"), values[3]);
        QCOMPARE(rowValue(card, "incomeRow"), values[4]);
        QVERIFY(!card->findChild<QWidget *>("profilePrompt"));
    }

    void noProfileShowsThePromptAndTheFormStartsFresh()
    {
        FamilyFixture f;
        FamilyProfileCard *card = openFamily(f);
        QVERIFY(card);
        QCOMPARE(card->findChild<Text *>("profilePrompt")->text(), QString("هنوز اطلاعات خانواده را وارد نکرده‌اید."));
        QVERIFY(!card->findChild<QWidget *>("stageRow"));
        auto *complete = card->findChild<QAbstractButton *>("completeProfileButton");
        QCOMPARE(complete->text(), QString("تکمیل پروفایل"));
        complete->click();
        QTRY_COMPARE(f.location(), QString("/family/edit"));
        QTRY_VERIFY(f.child<FamilyForm>("familyForm"));
        // There is no profile to fill the form from, so the dropdowns must stand on their starting
        // choices.
        QCOMPARE(f.child<Dropdown>("stageChoice")->currentText(), QString("تصمیم و گفت‌وگو"));
        QCOMPARE(f.child<Dropdown>("maritalChoice")->currentText(), QString("متأهل"));
        QCOMPARE(f.child<Dropdown>("motherJobChoice")->currentText(), QString("خانه‌دار / بدون شغل"));
        // Back returns to the family page.
        QVERIFY(f.router().pop());
        QCOMPARE(f.location(), QString("/family"));
    }

    void editAndSaveShowsTheNewProfile()
    {
        FamilyFixture f(kStoredProfile);
        FamilyProfileCard *card = openFamily(f);
        QVERIFY(card);
        card->findChild<QAbstractButton *>("editProfileButton")->click();
        QTRY_VERIFY(f.child<FamilyForm>("familyForm"));
        // The reply is changed only once the form is open, and the form is saved untouched. The
        // stored profile has one child, so a ۴ on the card shows that the profile was read again
        // after saving.
        f.service.route("GET", "/me/family", ScriptedReply::json(200, profileWith("children_count", 4)));
        f.child<FamilyForm>("familyForm")->saveButton()->click();
        QTRY_COMPARE(f.location(), QString("/family"));
        // The card is looked up afresh on each poll; the pointer taken before the form was opened
        // is not used again.
        QTRY_COMPARE(rowValue(f.child<FamilyProfileCard>("familyProfileCard"), "childrenRow"), QString("۴"));
    }

    void linksPushTheirScreens_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("location");
        QTest::newRow("palette") << "themeRow" << "ظاهر و تم برنامه" << "/theme";
        // A shortcut's object name is "shortcut:" followed by its full location, query included.
        // The palette row above has a name of its own.
        QTest::newRow("journey") << "shortcut:/journey" << "مسیر خانواده" << "/journey";
        QTest::newRow("calculator") << "shortcut:/calculator" << "محاسبه‌گر هزینه" << "/calculator";
        QTest::newRow("eligible benefits") << "shortcut:/benefits?eligible=1" << "حمایت‌ها و تسهیلات من"
                                           << "/benefits?eligible=1";
        QTest::newRow("marriage") << "shortcut:/learn?section=marriage" << "آموزش ازدواج و ارتباط" << "/learn?section=marriage";
        QTest::newRow("fathers") << "shortcut:/learn?section=fathers" << "ویژه پدرها" << "/learn?section=fathers";
        QTest::newRow("finance") << "shortcut:/learn?section=finance" << "حقوق شغلی و اقتصاد خانواده" << "/learn?section=finance";
        QTest::newRow("stories") << "shortcut:/stories" << "یک خانواده، یک تجربه" << "/stories";
        QTest::newRow("market") << "shortcut:/market" << "بازارچه خانواده" << "/market";
    }

    void linksPushTheirScreens()
    {
        QFETCH(QString, row);
        QFETCH(QString, title);
        QFETCH(QString, location);
        FamilyFixture f(kStoredProfile);
        QVERIFY(openFamily(f));
        // The temporary byte array lives until the end of this statement, which is long enough for
        // the lookup by name.
        auto *tile = f.child<ListTile>(row.toLatin1().constData());
        QVERIFY(tile);
        QCOMPARE(tile->titleText()->text(), title);
        // By keyboard: Enter on the focused row.
        tile->setFocus();
        QTest::keyClick(tile, Qt::Key_Return);
        QTRY_COMPARE(f.location(), location);
        // Being able to pop shows that the screen was put on top of the family page and did not
        // replace it.
        QVERIFY(f.router().canPop());
        f.router().pop();
        QCOMPARE(f.location(), QString("/family"));
    }

    void signOutEndsOnLogin_data()
    {
        QTest::addColumn<bool>("diskWritable");
        QTest::addColumn<QString>("shown");
        // An empty string stands for no message at all.
        QTest::newRow("written") << true << QString();
        // The family is signed out all the same; the window says the next run will not be.
        QTest::newRow("file cannot be written") << false << messages::kSignOutNotSaved;
    }

    void signOutEndsOnLogin()
    {
        QFETCH(bool, diskWritable);
        QFETCH(QString, shown);
        FamilyFixture f(kStoredProfile);
        QVERIFY(openFamily(f));
        // The file is broken only after the page has opened, so the sign-out meets the failure and
        // the setup does not.
        if (!diskWritable)
            QVERIFY(f.context.breakPreferencesFile());
        auto *signOut = f.child<ListTile>("signOutRow");
        QCOMPARE(signOut->titleText()->text(), QString("خروج از حساب"));
        signOut->setFocus();
        // Space is used here and Enter in linksPushTheirScreens(), so both keys are covered on
        // list tiles.
        QTest::keyClick(signOut, Qt::Key_Space);
        // Within the key press, before the disk has been waited for.
        QCOMPARE(f.location(), QString("/login"));
        // The token must be gone in both rows of the table, also when the file could not be
        // written.
        QVERIFY(!f.context.container().read(tokenStorageProvider)->read());
        QVERIFY(!f.router().shellShown());
        QTRY_COMPARE(f.snack(), shown);
        // In the "written" row the comparison above passes at once, since nothing has been shown
        // yet. Settling and comparing again catches a message that arrives late.
        f.settle();
        QCOMPARE(f.snack(), shown);
    }

    void failedProfileOffersARetryAndTheLinksStayUsable()
    {
        FamilyFixture f;
        // Set before the page is opened, so that the first load of the profile already fails.
        f.service.route("GET", "/me/family", ScriptedReply::json(500, "{}"));
        f.router().go(routes::kFamily);
        QAbstractButton *retry = nullptr;
        QTRY_VERIFY((retry = f.child<QAbstractButton>("async_retry")) != nullptr);
        QVERIFY(f.child<ListTile>("themeRow")->isEnabled());
        QVERIFY(f.child<ListTile>("signOutRow")->isEnabled());
        // The good reply has to be in place before the click, because the click is what asks for
        // the profile again.
        f.service.route("GET", "/me/family", ScriptedReply::json(200, kStoredProfile));
        retry->click();
        QTRY_VERIFY(f.child<FamilyProfileCard>("familyProfileCard"));
    }

    void everyControlHasAPersianNameAndTabFollowsTheReadingOrder()
    {
        FamilyFixture f(kStoredProfile);
        QVERIFY(openFamily(f));
        // A widget that is not visible cannot take the keyboard focus, so the walk waits for its
        // starting point.
        QTRY_VERIFY(f.child<QWidget>("editProfileButton")->isVisible());
        // One character between U+0600 and U+06FF is enough to match, so a purely Latin name fails
        // and a mixed one passes.
        static const QRegularExpression persian(QStringLiteral("[\\x{0600}-\\x{06FF}]"));
        QStringList order;
        QWidget *first = f.child<QWidget>("editProfileButton");
        first->setFocus();
        QWidget *focus = first;
        // The walk normally ends when Tab comes back to the first control. The limit of 60 stops
        // it if the focus never does.
        for (int i = 0; i < 60; ++i) {
            // On the first pass the focus is already on `first`; the empty list keeps the loop
            // from ending there.
            if (!order.isEmpty() && focus == first)
                break;
            // Tab may also pass through controls outside the page. They are stepped over, neither
            // recorded nor checked for a name.
            if (f.page()->isAncestorOf(focus)) {
                order << focus->objectName();
                const QAccessibleInterface *a11y = QAccessible::queryAccessibleInterface(focus);
                QVERIFY2(a11y && a11y->text(QAccessible::Name).contains(persian),
                         qPrintable(focus->objectName() + " has no Persian accessible name"));
            }
            QTest::keyClick(focus, Qt::Key_Tab);
            focus = QApplication::focusWidget();
        }
        QStringList expected{"editProfileButton", "themeRow"};
        for (const char *location : {"/journey", "/calculator", "/benefits?eligible=1", "/learn?section=marriage",
                                     "/learn?section=fathers", "/learn?section=finance", "/stories", "/market"})
            expected << QStringLiteral("shortcut:") + QString::fromLatin1(location);
        expected << "signOutRow";
        // Only the start of the order is compared: controls after the sign-out row are ignored,
        // but an extra, missing or swapped one before it fails.
        QCOMPARE(order.mid(0, expected.size()), expected);
    }
};

} // namespace nestara::test

// Creates the QApplication that widgets need. The .moc include below is required because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(nestara::test::FamilyPageTest)
#include "test_family_page.moc"
