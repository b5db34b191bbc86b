// The home screen over the fake service: greeting, journey, grid columns and where each tap goes.

#include "app/app.h"
#include "app/core/router/app_router.h"
#include "app/features/home/presentation/home_page.h"
#include "app/features/home/presentation/home_sections.h"
#include "app/features/home/presentation/journey_progress.h"
#include "app/features/home/presentation/tile_grid.h"
#include "app/shared/widgets/decor.h"
#include "tests/support/app_window.h"
#include "tests/support/model_samples.h"
#include "tests/support/test_helpers.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace nestara;
using namespace nestara::test;

namespace {

// A home screen of its own for one test. The base window gets a scripted reply for three GET
// requests, with a height fixed at 800, and the constructor then opens the home route, so a test
// starts with the page asked for but the replies possibly still on their way.
struct Home : AppWindow {
    // Both bodies are raw JSON text: "null" as the family stands for no profile, and "{}" as the
    // person for no name. The default width of 1000 lies above both column thresholds that
    // gridColumns checks.
    Home(const QByteArray &me, const QByteArray &family, int width = 1000)
        : AppWindow({.replies = {{{"GET", "/me"}, me}, {{"GET", "/me/family"}, family}, {{"GET", "/cities"}, "[]"}},
                     .size = {width, 800}})
    {
        // Runs after the base is built with its replies, so whatever the page asks for as it opens
        // already has an answer waiting.
        go(routes::kHome);
    }

    // Takes the first HomePage found under the root and hides AppWindow::page(). With two home
    // pages in the tree, one of them waiting for deletion, it may give the old one. Null when
    // there is none, so tests check it before use.
    HomePage *page() { return root->findChild<HomePage *>(); }
    // Finds a card by its accessible name: either the title alone or the title followed by a
    // Persian comma and a space. The separator keeps a title from matching a longer one that
    // merely begins with it. Null when no card matches, which the callers use to try the text as
    // an object name instead. Needs a home page to exist.
    QAbstractButton *tile(const QString &title)
    {
        for (auto *card : page()->findChildren<TapCard *>())
            if (card->accessibleName() == title || card->accessibleName().startsWith(title + QStringLiteral("، ")))
                return card;
        return nullptr;
    }
};

// The sample profile with its stage replaced, as a JSON reply. The stage is not checked here, so a
// key such as "x" goes through as it stands.
QByteArray profileWithStage(const char *stage)
{
    auto profile = samples::profile();
    profile["stage"] = stage;
    return QByteArray::fromStdString(profile.dump());
}

} // namespace

class TestHomePage : public QObject {
    Q_OBJECT

private slots:
    // Only a name that is non-empty text joins the greeting. Empty, null, missing and numeric
    // names must all fall back to the bare greeting, without the comma.
    void greeting_data()
    {
        QTest::addColumn<QByteArray>("me");
        QTest::addColumn<QString>("greeting");
        QTest::newRow("name") << QByteArray(R"({"name":"مریم"})") << QStringLiteral("سلام، مریم");
        QTest::newRow("empty name") << QByteArray(R"({"name":""})") << QStringLiteral("سلام");
        QTest::newRow("null name") << QByteArray(R"({"name":null})") << QStringLiteral("سلام");
        QTest::newRow("no name key") << QByteArray(R"({"phone":"09120000000"})") << QStringLiteral("سلام");
        QTest::newRow("name not text") << QByteArray(R"({"name":12})") << QStringLiteral("سلام");
    }

    void greeting()
    {
        QFETCH(QByteArray, me);
        QFETCH(QString, greeting);
        Home home(me, "null");
        QVERIFY(home.page());
        auto *header = home.page()->findChild<HomeHeader *>();
        // The bare greeting may be on screen before any reply, so without this wait the fallback
        // rows could pass before the page had asked for anything. It counts requests, not handled
        // replies, hence the polling comparison that follows.
        QTRY_VERIFY(home.service.requestCount() >= 2);
        QTRY_COMPARE(header->greeting(), greeting);
    }

    // Opened from a window on screen (a sign-in's reply), the page shows its first screenful in
    // that turn and what lies below a turn later, after a key already waiting.
    void belowTheFoldFollowsATurnLater()
    {
        Home home(R"({"name":"مریم"})", profileWithStage("pregnancy"));
        // Waiting for the journey proves the stage has reached the app, so the second home page
        // below starts with the value at hand.
        QTRY_VERIFY(home.page()->findChild<JourneyProgress *>()); // the profile is held from here on
        home.router().go(routes::kLearn);
        home.router().go(routes::kHome);
        // The base's page() is named in full because Home::page() searches the whole tree and
        // could return the outgoing page.
        auto *page = qobject_cast<HomePage *>(home.AppWindow::page()); // the page before it waits for deletion
        QVERIFY(page);
        // These checks must not poll. QTRY_VERIFY would run the event loop and give the lower part
        // its chance to be built, and the check that the tool grid is absent would then mean
        // nothing.
        QVERIFY(page->findChild<HomeHeader *>());
        QVERIFY(page->findChild<TileGrid *>(QStringLiteral("topicGrid")));
        QVERIFY(!page->findChild<TileGrid *>(QStringLiteral("toolGrid")));

        // Watches the page's events and notes, at the first key press, whether the lower part was
        // already there. It lives on the stack and is destroyed before the window, and Qt drops a
        // filter whose object is gone.
        struct KeyWitness : QObject {
            HomePage *page;
            // Three states: empty means no key has arrived, false that the key came before the
            // tool grid, true that it came after.
            std::optional<bool> restBuiltAtKey;
            explicit KeyWitness(HomePage *home) : page(home) {}
            bool eventFilter(QObject *, QEvent *event) override
            {
                // Only the first press is recorded, so a later key cannot overwrite the answer.
                if (event->type() == QEvent::KeyPress && !restBuiltAtKey)
                    restBuiltAtKey = page->findChild<TileGrid *>(QStringLiteral("toolGrid")) != nullptr;
                // False lets the event travel on to the page; the witness only looks.
                return false;
            }
        } witness(page);
        page->installEventFilter(&witness);
        // Posted, not sent: the key waits in the queue until the loop next runs, as one typed
        // during the page change would. The queue takes ownership of the event.
        QCoreApplication::postEvent(page, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
        QTRY_VERIFY(page->findChild<TileGrid *>(QStringLiteral("toolGrid")));
        // Fails in both wrong cases: an empty value if the key never reached the page, and true if
        // the tool grid was built ahead of it.
        QCOMPARE(witness.restBuiltAtKey, std::optional<bool>(false));
        // The stage held before the journey section existed is shown as it is built.
        auto *journey = page->findChild<JourneyProgress *>();
        QVERIFY(journey);
        // Visibility is asked relative to the page, so the state of the windows above it does not
        // matter.
        QTRY_VERIFY(journey->isVisibleTo(page));
        QVERIFY(page->findChild<ClubPanel *>());
    }

    // Each row gives a family reply and what the journey section makes of it: whether it shows,
    // how many segments are lit, its label and the location its card opens.
    void journey_data()
    {
        QTest::addColumn<QByteArray>("family");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("lit");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("opens");
        QTest::newRow("birth") << profileWithStage("birth") << true << 4 << QStringLiteral("تولد") << "/journey/birth";
        QTest::newRow("decision") << profileWithStage("decision") << true << 1 << QStringLiteral("تصمیم و گفت‌وگو")
                                  << "/journey/decision";
        // A stage the app has no name for still shows: its raw key serves as the label and in the
        // path, and one segment is lit.
        QTest::newRow("unknown stage") << profileWithStage("x") << true << 1 << QStringLiteral("x") << "/journey/x";
        // The last three values are placeholders, since the test returns before comparing them
        // when nothing is shown.
        QTest::newRow("no profile") << QByteArray("null") << false << 0 << QString() << QString();
    }

    void journey()
    {
        QFETCH(QByteArray, family);
        QFETCH(bool, shown);
        QFETCH(int, lit);
        QFETCH(QString, label);
        QFETCH(QString, opens);
        Home home(R"({"name":"مریم"})", family);
        QVERIFY(home.page());
        auto *section = home.page()->findChild<QWidget *>(QStringLiteral("journeySection"));
        QTRY_VERIFY(home.service.requestCount() >= 2);
        // Absence cannot be polled for, because it is true from the start. The replies have to be
        // worked through first, or the "no profile" row would pass too early.
        home.settle();
        if (!shown) {
            QVERIFY(!section->isVisible());
            QVERIFY(!home.page()->findChild<JourneyProgress *>());
            return;
        }
        JourneyProgress *journey = nullptr;
        // The pointer is assigned inside the polled expression, so it is looked up afresh on each
        // try and holds the widget once found.
        QTRY_VERIFY((journey = home.page()->findChild<JourneyProgress *>()));
        QVERIFY(section->isVisible());
        QCOMPARE(journey->label(), label);
        int litNow = 0;
        // Counts the lit segments rather than their positions: "birth" must give 4 and "decision"
        // 1.
        for (auto *segment : journey->findChildren<ProgressSegment *>())
            litNow += segment->isLit() ? 1 : 0;
        QCOMPARE(litNow, lit);
        journey->findChild<TapCard *>()->click();
        QTRY_COMPARE(home.router().currentLocation(), opens);
    }

    // Widths on either side of each threshold. Topics go from two columns at 600 to four at 601,
    // tools from two at 900 to three at 901.
    void gridColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("topics");
        QTest::addColumn<int>("tools");
        QTest::newRow("600") << 600 << 2 << 2;
        QTest::newRow("601") << 601 << 4 << 2;
        QTest::newRow("900") << 900 << 4 << 2;
        QTest::newRow("901") << 901 << 4 << 3;
    }

    void gridColumns()
    {
        QFETCH(int, width);
        QFETCH(int, topics);
        QFETCH(int, tools);
        // Starting at 1200 makes the 600, 601 and 900 rows shrink past at least one threshold
        // while the page is open; the 901 row stays above both.
        Home home("{}", "null", 1200);
        QVERIFY(home.page());
        home.root->resize(width, 800); // crossing the threshold while shown
        QTRY_COMPARE(home.page()->findChild<TileGrid *>(QStringLiteral("topicGrid"))->columns(), topics);
        QTRY_COMPARE(home.page()->findChild<TileGrid *>(QStringLiteral("toolGrid"))->columns(), tools);
    }

    // Each section enters at its own index: a tile after its grid's title, the club last.
    void entranceOrder_data()
    {
        // The control is "header", a tile's title or an object name, tried in that order by the
        // test. The last topic and the journey card share index 6, so they enter alike.
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("index");
        QTest::newRow("header") << "header" << 0;
        QTest::newRow("hero") << "concernBar" << 1;
        QTest::newRow("first topic") << QStringLiteral("مسکن") << 3;
        QTest::newRow("last topic") << QStringLiteral("سلامت و درمان") << 6;
        QTest::newRow("journey") << "journeyCard" << 6;
        QTest::newRow("first tool") << QStringLiteral("محاسبه‌گر هزینه") << 8;
        QTest::newRow("club, clamped") << "clubCard" << 10;
    }

    void entranceOrder()
    {
        QFETCH(QString, control);
        QFETCH(int, index);
        Home home("{}", profileWithStage("birth"));
        QVERIFY(home.page());
        // The header is found by its type, tiles by title and the rest by object name. Only the
        // last lookup polls, because the journey card comes with the profile's reply. A title that
        // matches no tile ends there too and fails after the timeout.
        QWidget *widget = control == QLatin1String("header") ? home.page()->findChild<HomeHeader *>() : nullptr;
        if (!widget)
            widget = home.tile(control);
        if (!widget)
            QTRY_VERIFY((widget = home.page()->findChild<QWidget *>(control)));
        FadeSlideIn *entrance = nullptr;
        // Climbs from the control to the nearest FadeSlideIn around it, starting with the control
        // itself.
        for (QWidget *w = widget; w && !entrance; w = w->parentWidget())
            entrance = qobject_cast<FadeSlideIn *>(w);
        QVERIFY2(entrance, qPrintable(control));
        // The index is checked through the duration it leads to, so two indexes with equal
        // durations would pass alike.
        QCOMPARE(entrance->duration(), FadeSlideIn::durationFor(index));
    }

    // The flag tells whether the tap puts the new page on top of home, so that back returns to it.
    // For the other rows only the location is checked.
    void taps_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("pushed");
        QTest::newRow("topic cost") << QStringLiteral("هزینه‌ها") << "/solver?barrier=cost" << false;
        QTest::newRow("topic housing") << QStringLiteral("مسکن") << "/solver?barrier=housing" << false;
        QTest::newRow("fathers") << QStringLiteral("ویژه پدرها") << "/learn?section=fathers" << true;
        QTest::newRow("market") << QStringLiteral("بازارچه خانواده") << "/market" << true;
        QTest::newRow("club") << QStringLiteral("باشگاه خانواده") << "/club" << false;
        QTest::newRow("concern bar") << "concernBar" << "/solver" << false;
        QTest::newRow("family button") << "familyButton" << "/family" << false;
    }

    void taps()
    {
        QFETCH(QString, control);
        QFETCH(QString, location);
        QFETCH(bool, pushed);
        Home home("{}", "null");
        // Kept from before the tap, to be compared with the page found after going back.
        HomePage *page = home.page();
        QVERIFY(page);
        QAbstractButton *button = home.tile(control);
        if (!button)
            button = page->findChild<QAbstractButton *>(control);
        QVERIFY2(button, qPrintable(control));
        QScrollBar *scroll = page->scrollArea()->verticalScrollBar();
        // A scroll bar clamps its value to its range, so the content must be tall enough before
        // 100 can be set and later expected again.
        QTRY_VERIFY(scroll->maximum() > 100);
        scroll->setValue(100);
        // click() acts without a mouse position, so a button scrolled out of sight works as well.
        button->click();
        QTRY_COMPARE(home.router().currentLocation(), location);
        if (pushed) {
            // Back returns to the same home page, not a new one.
            QVERIFY(home.router().pop());
            QTRY_COMPARE(home.router().currentLocation(), routes::kHome);
            QCOMPARE(home.page(), page);
            QCOMPARE(scroll->value(), 100); // where the reader left it
        }
    }
};

// Supplies main() and runs the class's private slots. The generated moc code is included after it
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestHomePage)
#include "test_home_page.moc"
