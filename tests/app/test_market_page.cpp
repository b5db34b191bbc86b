// The market screens inside the application over the fake service: the requests per filter and
// city, the title, the reload whenever the form closes, and the listing form's wire.

#include "app/features/content/market/market_form.h"
#include "app/features/content/market/market_new_page.h"
#include "app/features/content/market/market_page.h"
#include "tests/app/community_fixtures.h"
#include "tests/support/app_window.h"

#include "platform/widgets/button.h"
#include "platform/widgets/chip.h"
#include "platform/widgets/list_tile.h"
#include "platform/widgets/segmented_button.h"
#include "platform/widgets/text_field.h"
#include "platform/widgets/top_bar.h"

#include <QAccessible>
#include <QTest>

using namespace platform::widgets;

namespace nestara::test {

namespace {

// A sale with a price and a gift priced 0, so one reply covers both ways a card shows its price.
// The gift's category, furniture, is expected on the card as the raw word.
const QByteArray kListings = R"([
    {"id": 1, "city_id": 5, "title": "کالسکه دوقلو", "description": "تمیز", "category": "stroller",
     "condition": "good", "mode": "sell", "price": 1500000, "contact": "۰۹۱۲"},
    {"id": 2, "city_id": 5, "title": "میز", "description": "چوبی", "category": "furniture",
     "condition": "fair", "mode": "gift", "price": 0, "contact": "عصرها"}])";

// The market opened (for a family in Mashhad unless told), and the form pushed over it.
MarketNewPage *openForm(AppWindow &screen)
{
    // Goes through the market's own button and not straight to /market/new, so that the market
    // lies under the form and is there to return to. The GET route is scripted here; a test that
    // posts has to script the POST itself.
    screen.service.route("GET", "/market", ScriptedReply::json(200, "[]"));
    screen.go(QStringLiteral("/market"));
    QTest::mouseClick(screen.pageAs<MarketPage>()->findChild<ExtendedFab *>("postListing"), Qt::LeftButton);
    return screen.pageAs<MarketNewPage>();
}

} // namespace

class MarketPageTest : public QObject {
    Q_OBJECT

private slots:
    // The family's city comes first (5, Mashhad), then the first of the city list (1, Tehran),
    // then none. Without a city the title has no city part and the query is empty.
    void filtersAndCity_data()
    {
        QTest::addColumn<QByteArray>("family");
        QTest::addColumn<QByteArray>("cities");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("cityQuery");
        QTest::newRow("family in Mashhad") << kFamilyInMashhad << kCommunityCities
                                           << QStringLiteral("بازارچه خانواده · مشهد") << "city_id=5";
        QTest::newRow("no profile: the first city") << kNoFamily << kCommunityCities
                                                     << QStringLiteral("بازارچه خانواده · تهران") << "city_id=1";
        QTest::newRow("no city at all") << kNoFamily << QByteArray("[]") << QStringLiteral("بازارچه خانواده") << "";
    }

    // Each filter is its own request; a second press on a chip clears it; no city, no city_id.
    void filtersAndCity()
    {
        QFETCH(QByteArray, family);
        QFETCH(QByteArray, cities);
        QFETCH(QString, title);
        QFETCH(QString, cityQuery);
        AppWindow screen(communityWindow(family, cities));
        screen.service.route("GET", "/market", ScriptedReply::json(200, "[]"));
        screen.go(QStringLiteral("/market"));
        auto *page = screen.pageAs<MarketPage>();
        QTRY_COMPARE(page->topBar()->title(), title);
        QTRY_VERIFY(screen.queries("/market").contains(cityQuery));
        // Builds the expected query with the city in front: "mode=gift" becomes
        // "city_id=5&mode=gift" for Mashhad and stays "mode=gift" without a city. No stray & is
        // left when either part is empty.
        const auto withCity = [&](const QString &rest) {
            return cityQuery.isEmpty() ? rest : rest.isEmpty() ? cityQuery : cityQuery + '&' + rest;
        };
        QTest::mouseClick(page->findChild<Chip *>("mode_gift"), Qt::LeftButton);
        QTRY_COMPARE(screen.queries("/market").last(), withCity("mode=gift"));
        // The second filter is added to the first. Category stands before mode in the query
        // although mode was pressed first, so the order does not follow the clicks.
        QTest::mouseClick(page->findChild<Chip *>("category_toys"), Qt::LeftButton);
        QTRY_COMPARE(screen.queries("/market").last(), withCity("category=toys&mode=gift"));
        // Clears the mode only; the category has to survive in both the request and the chip.
        QTest::mouseClick(page->findChild<Chip *>("mode_gift"), Qt::LeftButton);
        QTRY_COMPARE(screen.queries("/market").last(), withCity("category=toys"));
        QVERIFY(!page->findChild<Chip *>("mode_gift")->isChecked());
        QVERIFY(page->findChild<Chip *>("category_toys")->isChecked());
        QTRY_VERIFY(showsText(page, QStringLiteral("آگهی‌ای پیدا نشد. اولین نفر باشید!")));
        // Goes over the requests from the very first one, since an empty or placeholder city_id in
        // an early request would not show in the last query.
        if (cityQuery.isEmpty())
            for (const QString &query : screen.queries("/market"))
                QVERIFY(!query.contains(QStringLiteral("city_id")));
    }

    void listingsShowPriceModeAndRawCategory()
    {
        AppWindow screen(communityWindow(kFamilyInMashhad));
        screen.service.route("GET", "/market", ScriptedReply::json(200, kListings));
        screen.go(QStringLiteral("/market"));
        // The tiles arrive with the reply, so their number is polled before they are indexed.
        QTRY_COMPARE(screen.pageAs<MarketPage>()->findChildren<ListTile *>().size(), 2);
        const auto tiles = screen.pageAs<MarketPage>()->findChildren<ListTile *>();
        QVERIFY(showsText(tiles[0], QStringLiteral("۱,۵۰۰,۰۰۰ تومان")));
        // A gift shows the word for gift where a sale shows its price; the sale's 1500000 is
        // grouped as ۱,۵۰۰,۰۰۰.
        QVERIFY(showsText(tiles[1], QStringLiteral("هدیه")));
        QVERIFY(showsText(tiles[1], QStringLiteral("furniture · چوبی\nعصرها")));
    }

    void closingTheFormReloadsTheMarket_data()
    {
        QTest::addColumn<bool>("post");
        QTest::newRow("back without posting") << false;
        QTest::newRow("after posting") << true;
    }

    // Both ways out of the form must lead to exactly one further request for the city's listings,
    // whether or not something was posted.
    void closingTheFormReloadsTheMarket()
    {
        QFETCH(bool, post);
        AppWindow screen(communityWindow(kFamilyInMashhad));
        screen.service.route("POST", "/market", ScriptedReply::json(201, R"({"id": 3})"));
        MarketNewPage *form = openForm(screen);
        QVERIFY(form);
        QCOMPARE(form->topBar()->title(), QStringLiteral("ثبت آگهی"));
        // Waits for the market's first request with the city. Counted too early, that request
        // would be taken for the reload.
        QTRY_VERIFY(screen.queries("/market").contains(QStringLiteral("city_id=5")));
        const int before = int(screen.queries("/market").count(QStringLiteral("city_id=5")));
        if (post) {
            // The title is the one field filled in: the other fields may keep their initial values
            // and the listing is still posted.
            form->form()->titleField()->setText(QStringLiteral("کالسکه"));
            QTest::mouseClick(form->form()->submitButton(), Qt::LeftButton);
        } else {
            // Escape on the form is the way back without posting.
            QTest::keyClick(form, Qt::Key_Escape);
        }
        QTRY_COMPARE(screen.location(), QStringLiteral("/market"));
        // One more than before the form was closed: from 1 to 2, for example.
        QTRY_COMPARE(int(screen.queries("/market").count(QStringLiteral("city_id=5"))), before + 1);
        QCOMPARE(screen.requests("POST", "/market").size(), post ? 1 : 0);
        QCOMPARE(screen.snack(), QString());
    }

    void postedListing_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("price");
        QTest::addColumn<int>("mode"); // segment chosen after typing
        QTest::addColumn<QByteArray>("sent"); // empty: nothing is sent
        // The middle of the JSON is the same in the rows that send something. The body is compared
        // byte for byte, so the order of the keys matters here.
        const QByteArray rest = R"(,"description":"تمیز","category":"other","condition":"good",)";
        // The title needs at least three characters after trimming: "ab" and "  ab " both count
        // two and are held back, while "  abc " goes out as abc.
        QTest::newRow("two letters") << "ab" << "" << 0 << QByteArray();
        QTest::newRow("two letters in spaces") << "  ab " << "" << 0 << QByteArray();
        QTest::newRow("trimmed title, no price")
            << "  abc " << "" << 0 << QByteArray(R"({"city_id":5,"title":"abc")" + rest + R"("mode":"sell","price":0,"contact":"۰۹۱۲"})");
        // The typed ۲۵۰۰۰۰ has to arrive as the JSON number 250000; an empty price, as in the row
        // above, arrives as 0.
        QTest::newRow("Persian digits")
            << "abc" << "۲۵۰۰۰۰" << 0 << QByteArray(R"({"city_id":5,"title":"abc")" + rest + R"("mode":"sell","price":250000,"contact":"۰۹۱۲"})");
        QTest::newRow("separators") << "abc" << "۲۵۰,۰۰۰" << 0
                                    << QByteArray(R"({"city_id":5,"title":"abc")" + rest + R"("mode":"sell","price":0,"contact":"۰۹۱۲"})");
        QTest::newRow("gift keeps the price")
            << "abc" << "250000" << 2 << QByteArray(R"({"city_id":5,"title":"abc")" + rest + R"("mode":"gift","price":250000,"contact":"۰۹۱۲"})");
    }

    // Pressed, then Enter twice while the request runs: one listing at most.
    void postedListing()
    {
        QFETCH(QString, title);
        QFETCH(QString, price);
        QFETCH(int, mode);
        QFETCH(QByteArray, sent);
        AppWindow screen(communityWindow(kFamilyInMashhad));
        // The delay keeps the request running while the two Enter keys arrive.
        screen.service.route("POST", "/market", ScriptedReply::delayed(150, 201, R"({"id": 3})"));
        MarketNewPage *page = openForm(screen);
        MarketForm *form = page->form();
        form->titleField()->setText(title);
        form->priceField()->setText(price);
        // Space and line break around the description, and a space after the contact, must be gone
        // from the body: the rows expect "تمیز" and "۰۹۱۲" bare.
        form->descriptionField()->setText(QStringLiteral(" تمیز\n"));
        form->contactField()->setText(QStringLiteral("۰۹۱۲ "));
        // Chosen after the price was typed, because the price field is visible for segment 0 only.
        // Segment 2 is the gift, whose row expects the hidden price to be sent all the same.
        QTest::mouseClick(form->modes()->segment(mode), Qt::LeftButton);
        QCOMPARE(form->priceField()->isVisible(), mode == 0);
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        // Enter in the title and in the contact field submits like the button, so each of the two
        // could post a second listing if the form did not hold them back.
        QTest::keyClick(form->titleField()->editor(), Qt::Key_Return);
        QTest::keyClick(form->contactField()->editor(), Qt::Key_Return);
        // A refused title leaves the user on the form with the text as typed, spaces included.
        if (sent.isEmpty()) {
            screen.settle();
            QCOMPARE(screen.requests("POST", "/market").size(), 0);
            QCOMPARE(screen.location(), QStringLiteral("/market/new"));
            QCOMPARE(form->titleField()->text(), title);
            QCOMPARE(screen.snack(), QString());
            return;
        }
        QTRY_COMPARE(screen.location(), QStringLiteral("/market"));
        QCOMPARE(screen.requests("POST", "/market").size(), 1);
        // Also proves that the city of the family, 5, was added by the page: the form has no field
        // for it here.
        QCOMPARE(screen.requests("POST", "/market").first().body, sent);
    }

    void withoutACityNothingIsPosted()
    {
        // Neither a profile nor a city list, so there is no city a listing could belong to.
        AppWindow screen(communityWindow(kNoFamily, "[]"));
        MarketNewPage *page = openForm(screen);
        page->form()->titleField()->setText(QStringLiteral("کالسکه"));
        QTest::mouseClick(page->form()->submitButton(), Qt::LeftButton);
        // The press may start a post that ends once no city is found. Waiting for isPosting to
        // turn false gives that search its time before the absence of a request is checked.
        QTRY_VERIFY(!page->isPosting());
        screen.settle();
        QCOMPARE(screen.requests("POST", "/market").size(), 0);
        QCOMPARE(screen.location(), QStringLiteral("/market/new"));
        QCOMPARE(screen.snack(), QString());
    }

    // Pressed before the family's city has come: the post waits for it.
    void aPostWaitsForTheCity()
    {
        AppWindow screen(communityWindow(kFamilyInMashhad));
        // Takes the place of the reply communityWindow had scripted and holds the family back for
        // 300 ms. It has to be set before the form opens, or the city could be known before the
        // button is pressed.
        screen.service.route("GET", "/me/family", ScriptedReply::delayed(300, 200, kFamilyInMashhad));
        screen.service.route("POST", "/market", ScriptedReply::json(201, R"({"id": 3})"));
        // Opens the form directly, so no market page runs ahead of it here.
        screen.go(QStringLiteral("/market/new"));
        auto *page = screen.pageAs<MarketNewPage>();
        page->form()->titleField()->setText(QStringLiteral("کالسکه"));
        QTest::mouseClick(page->form()->submitButton(), Qt::LeftButton);
        // The form counts as posting while it still waits for the city, before any request to
        // /market has gone out.
        QVERIFY(page->isPosting());
        QTRY_COMPARE(screen.requests("POST", "/market").size(), 1);
        // City 5 is the family's own. A post that had not waited could have had no city, or the
        // first of the list, which is 1.
        QVERIFY(screen.requests("POST", "/market").first().body.startsWith(R"({"city_id":5,)"));
    }

    // The service's detail goes to the snack bar. The form stays open with its text and an enabled
    // button, so the listing can be corrected and sent again.
    void aFailedPostKeepsTheForm()
    {
        AppWindow screen(communityWindow(kFamilyInMashhad));
        screen.service.route("POST", "/market", ScriptedReply::json(422, R"({"detail": "راه ارتباطی لازم است"})"));
        MarketNewPage *page = openForm(screen);
        page->form()->titleField()->setText(QStringLiteral("کالسکه"));
        QTest::keyClick(page->form()->titleField()->editor(), Qt::Key_Return);
        QTRY_COMPARE(screen.snack(), QStringLiteral("راه ارتباطی لازم است"));
        QCOMPARE(screen.location(), QStringLiteral("/market/new"));
        QCOMPARE(page->form()->titleField()->text(), QStringLiteral("کالسکه"));
        QVERIFY(page->form()->submitButton()->isEnabled());
    }

    // Tab goes along the filter chips, not through their strip, and meets the listings by their
    // list's name (the listing cards take no focus: the list is what the keyboard scrolls).
    void theKeyboardMeetsTheChipsAndANamedList()
    {
        AppWindow screen(communityWindow(kFamilyInMashhad));
        screen.service.route("GET", "/market", ScriptedReply::json(200, kListings));
        screen.go(QStringLiteral("/market"));
        auto *page = screen.pageAs<MarketPage>();
        // The list is there to be met only once the listings have come.
        QTRY_VERIFY(page->findChild<ListTile *>());
        // The chip strip also scrolls, but must not turn up here: the named list is the single
        // region expected.
        QCOMPARE(tabbableScrollRegions(page), QStringList{QStringLiteral("فهرست آگهی‌ها")});
    }

    void theFloatingButtonIsNamedAndWorksByKeyboard()
    {
        AppWindow screen(communityWindow());
        screen.service.route("GET", "/market", ScriptedReply::json(200, "[]"));
        screen.go(QStringLiteral("/market"));
        auto *fab = screen.pageAs<MarketPage>()->findChild<ExtendedFab *>("postListing");
        // Read through the accessibility interface, as a screen reader would get it, and not from
        // the button's own text.
        QCOMPARE(QAccessible::queryAccessibleInterface(fab)->text(QAccessible::Name), QStringLiteral("ثبت آگهی"));
        fab->setFocus();
        // Space on the focused button has to open the form just as the click in openForm does.
        QTest::keyClick(fab, Qt::Key_Space);
        QTRY_COMPARE(screen.location(), QStringLiteral("/market/new"));
    }
};

} // namespace nestara::test

QTEST_MAIN(nestara::test::MarketPageTest)
#include "test_market_page.moc"
