// The club page in the shell, over the fake service: the card, offers locked by the card's
// children (also before the card has come), the city in the offers request, and pull-to-refresh
// and F5 reloading both.

#include "app/core/utils/format.h"
#include "app/features/content/club/club_cards.h"
#include "app/features/content/club/club_page.h"
#include "app/features/content/common/content_tiles.h"
#include "app/shared/widgets/async_view.h"
#include "tests/app/community_fixtures.h"
#include "tests/support/app_window.h"
#include "tests/support/model_samples.h"

#include "platform/widgets/list_tile.h"
#include "platform/widgets/pull_to_refresh.h"
#include "platform/widgets/text.h"

#include <QAbstractScrollArea>
#include <QWheelEvent>

using namespace platform::widgets;

namespace nestara::test {

namespace {

// Opens ClubPage in an AppWindow whose service replies are scripted, then checks what the page
// shows and which requests it sent. The helpers build the card's JSON and read the offer tiles
// back out of the widget tree, so a lock is judged by the padlock on the tile and not by the
// page's inner state. Replies arrive asynchronously, so the tests set them up before opening the
// page and wait with the QTRY macros. To change a reply later, a test sets the same path again and
// reloads with F5.
QByteArray card(int children, const char *level = "gold")
{
    // The name is null on purpose, so the page has to supply one itself. The member id is a number
    // while the verify code is text. The first arg call fills %1 with the children and the second
    // fills %2 with the level.
    return QStringLiteral(R"({"name": null, "children_count": %1, "level": "%2", "member_id": 1024,
        "verify_code": "4815"})")
        .arg(children)
        .arg(QLatin1String(level))
        .toUtf8();
}

// The thresholds 0, 2 and 3 make the number of open offers depend on the card: with 0 children one
// offer is open, with 2 two are, with 3 all are. "sports" has no label of its own, so its key is
// printed as it is.
const QByteArray kOffers = R"([
    {"id": 1, "partner": "کتاب‌شهر", "category": "culture", "title": "کتاب کودک", "description": "", "discount_percent": 20, "min_children": 0},
    {"id": 2, "partner": "شهربازی", "category": "sports", "title": "بلیت", "description": "", "discount_percent": 15, "min_children": 2},
    {"id": 3, "partner": "فروشگاه", "category": "shop", "title": "خرید", "description": "", "discount_percent": 10, "min_children": 3}])";

// Searches under club_offers only, so list tiles elsewhere on the page are not counted. A
// container that is not there yet gives an empty vector, which lets QTRY_COMPARE poll until the
// tiles come. The tests index the result in the order of the reply.
std::vector<ListTile *> offerCards(ClubPage *page)
{
    auto *offers = page->findChild<QWidget *>("club_offers");
    if (!offers)
        return {};
    const auto tiles = offers->findChildren<ListTile *>();
    return {tiles.begin(), tiles.end()};
}

// Gives one flag per tile, in tile order. The tiles are looked up afresh on each call, so a
// retrying comparison also sees tiles that the page has replaced in the meantime.
QList<bool> locks(ClubPage *page)
{
    QList<bool> locked;
    for (ListTile *tile : offerCards(page))
        locked << (tile->findChild<QWidget *>("padlock") != nullptr);
    return locked;
}

} // namespace

// Each slot opens its own AppWindow, so routes and request counts start afresh and the tests do
// not depend on their order.
class ClubPageTest : public QObject {
    Q_OBJECT

private slots:
    // Reaching the threshold is enough to open an offer: two children open the one asking for 2
    // but not the one asking for 3.
    void offersLockedByTheCardsChildren_data()
    {
        QTest::addColumn<int>("children");
        QTest::addColumn<QList<bool>>("locked");
        QTest::newRow("no children") << 0 << QList<bool>{false, true, true};
        QTest::newRow("two children") << 2 << QList<bool>{false, false, true};
        QTest::newRow("three children") << 3 << QList<bool>{false, false, false};
    }

    // Checks the locks twice, before and after the card arrives. The delayed card reply makes the
    // first state last long enough to be seen.
    void offersLockedByTheCardsChildren()
    {
        QFETCH(int, children);
        QFETCH(QList<bool>, locked);
        AppWindow app(communityWindow(kNoFamily, "[]"));
        // The card comes after the offers: until then every offer asking for children is locked.
        app.service.route("GET", "/club/card", ScriptedReply::delayed(300, 200, card(children)));
        app.service.route("GET", "/club/offers", ScriptedReply::json(200, kOffers));
        auto *page = app.open<ClubPage>(QStringLiteral("/club"));
        QVERIFY(page);
        QCOMPARE(titleOf(page), QStringLiteral("باشگاه خانواده"));
        QTRY_COMPARE(offerCards(page).size(), std::size_t(3));
        // A plain compare, not a retrying one: the locks have to be read while the card is still
        // on its way.
        QCOMPARE(locks(page), (QList<bool>{false, true, true}));
        // With no children the locks are the same before and after, so the card's widget is what
        // tells that its reply has been taken in.
        QTRY_VERIFY(page->findChild<FamilyCard *>());
        QTRY_COMPARE(locks(page), locked);

        const auto cards = offerCards(page);
        QCOMPARE(cards[0]->findChild<CircleBadge *>()->text(), QStringLiteral("٪۲۰"));
        // Only the first line is compared, because with no children this offer is locked and
        // carries a second line with its requirement.
        QCOMPARE(cards[1]->subtitleText()->text().section(u'\n', 0, 0), QStringLiteral("شهربازی · sports"));
        // The third offer has the requirement line only while it is locked, so the row with three
        // children skips this check.
        if (locked[2])
            QCOMPARE(cards[2]->subtitleText()->text(),
                     QStringLiteral("فروشگاه · فروشگاه\nویژه خانواده‌های ۳ فرزند و بیشتر"));
        QCOMPARE(page->findChild<Text *>("card_children")->text(),
                 toPersianDigits(children) + QStringLiteral(" فرزند · سطح: خانواده طلایی"));
    }

    // Covers the two fallbacks of the face: a null name becomes a general phrase, and the level
    // "platinum" is printed as sent, whereas "gold" has a Persian label.
    void cardFace()
    {
        AppWindow app(communityWindow(kNoFamily, "[]"));
        app.service.route("GET", "/club/card", ScriptedReply::json(200, card(2, "platinum")));
        app.service.route("GET", "/club/offers", ScriptedReply::json(200, "[]"));
        auto *page = app.open<ClubPage>(QStringLiteral("/club"));
        FamilyCard *face = nullptr;
        // The assignment is repeated on each try, so face points to the card once the loop ends.
        QTRY_VERIFY((face = page->findChild<FamilyCard *>()));
        QCOMPARE(page->findChild<Text *>("card_name")->text(), QStringLiteral("خانواده شما"));
        QCOMPARE(page->findChild<Text *>("card_children")->text(), QStringLiteral("۲ فرزند · سطح: platinum"));
        QCOMPARE(page->findChild<Text *>("card_member_id")->text(), QStringLiteral("۱۰۲۴"));
        // At most 440 wide on a wide window, 1.7 times as wide as it is tall, and centred.
        // Laid out at its ratio, the whole face inside the page.
        QTRY_VERIFY(face->height() > 0 && face->height() >= face->faceRect().bottom());
        // Ten times the ratio, rounded, must be 17, which accepts anything from 1.65 up to 1.75
        // and so leaves room for pixel rounding.
        QCOMPARE(qRound(face->faceRect().width() / face->faceRect().height() * 10), 17);
        QVERIFY(face->faceRect().width() <= FamilyCard::kMaxWidth + 0.5);
        // faceRect() is in the card's own coordinates, so it is mapped to the page before its
        // centre is compared. Two pixels of slack cover the integer rounding.
        const QRect onPage(face->mapTo(page, face->faceRect().toRect().topLeft()), face->faceRect().toRect().size());
        QVERIFY(qAbs(onPage.center().x() - page->width() / 2) <= 2);
    }

    void offersAskForTheFamilysCity_data()
    {
        QTest::addColumn<bool>("hasCity");
        QTest::addColumn<QStringList>("queries");
        QTest::newRow("no city") << false << QStringList{QString()};
        QTest::newRow("city 2") << true << QStringList{QStringLiteral("city_id=2")};
    }

    void offersAskForTheFamilysCity()
    {
        QFETCH(bool, hasCity);
        QFETCH(QStringList, queries);
        AppWindow app(communityWindow(kNoFamily, "[]"));
        app.service.route("GET", "/club/card", ScriptedReply::json(200, card(1)));
        app.service.route("GET", "/club/offers", ScriptedReply::json(200, kOffers));
        if (hasCity) {
            // The list holds only city 2, so that becomes the current city even if the profile
            // names another: an unlisted id falls back to the first entry.
            app.service.route("GET", "/me/family", ScriptedReply::json(200, QByteArray::fromStdString(samples::profile().dump())));
            platform::json::Json cities = platform::json::Json::array();
            cities.push_back(samples::city(2, "اصفهان"));
            app.service.route("GET", "/cities", ScriptedReply::json(200, QByteArray::fromStdString(cities.dump())));
        }
        auto *page = app.open<ClubPage>(QStringLiteral("/club"));
        const auto sent = [&app] { return app.queries(QStringLiteral("/club/offers")); };
        // Three tiles mean that an offers request has been answered, so last() below is not called
        // on an empty list.
        QTRY_COMPARE(offerCards(page).size(), std::size_t(3));
        // Before the city is known the first list may go out without it; the last one carries it.
        QTRY_COMPARE(sent().last(), queries.last());
        // The whole request list is compared only without a city, where exactly one request is
        // allowed. Traffic has to stop first, or a late second request would go unnoticed.
        app.settle();
        if (!hasCity)
            QCOMPARE(sent(), queries);
    }

    void pullAndF5ReloadCardAndOffers()
    {
        AppWindow app(communityWindow(kNoFamily, "[]"));
        app.service.route("GET", "/club/card", ScriptedReply::json(200, card(2)));
        app.service.route("GET", "/club/offers", ScriptedReply::json(200, kOffers));
        auto *page = app.open<ClubPage>(QStringLiteral("/club"));
        QTRY_COMPARE(offerCards(page).size(), std::size_t(3));
        QTRY_VERIFY(page->findChild<FamilyCard *>());
        const auto count = [&app] {
            return std::pair(app.requests("GET", "/club/card").size(), app.requests("GET", "/club/offers").size());
        };
        // Opening the page costs one request for each path; the counts below build on this.
        QCOMPARE(count(), std::pair(qsizetype(1), qsizetype(1)));

        // A pull with the wheel at the top of the list; the gesture completes at once.
        PullToRefresh *pull = page->refresher();
        // A scroll area takes its wheel events through the viewport, so they are sent there and
        // not to the page.
        QWidget *viewport = pull->area()->viewport();
        const QPointF at(viewport->width() / 2.0, 20);
        // An angle of 120 is one notch of a common wheel, and a positive y scrolls up. At the top
        // of the list these three notches pull instead of scrolling.
        for (int i = 0; i < 3; ++i) {
            QWheelEvent wheel(at, viewport->mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
        }
        // Three wheel events raise each count by just one, so the gesture starts a single refresh.
        QTRY_COMPARE(count(), std::pair(qsizetype(2), qsizetype(2)));
        // Replies on their way are waited for, not asked again: F5 comes once they are in.
        app.settle();
        QVERIFY(!pull->isRefreshing());
        // The earlier content stays while the new replies come.
        QVERIFY(page->findChild<FamilyCard *>());

        // F5 works with the focus anywhere in the window, not only inside the list.
        page->topBar()->setFocus();
        QTest::keyClick(page->window(), Qt::Key_F5);
        QTRY_COMPARE(count(), std::pair(qsizetype(3), qsizetype(3)));
    }

    // The family's city failed: F5 asks for it again too, and the offers follow the city once it comes.
    void refreshReloadsAFailedCity()
    {
        // Only the city list fails here; the rest is served by the window's defaults. The offers
        // do not wait for the city and go out without it.
        AppWindow app;
        app.serve("GET", "/cities", R"({"detail": "خطا"})", 500);
        auto *page = app.open<ClubPage>(QStringLiteral("/club"));
        QTRY_VERIFY(!app.queries("/club/offers").isEmpty());
        app.settle();
        // Checked after the traffic has stopped, so that a request with the city could not still
        // follow.
        QVERIFY(!app.queries("/club/offers").contains(QStringLiteral("city_id=1")));
        app.serveWell("GET", "/cities");
        QTest::keyClick(page->window(), Qt::Key_F5);
        QTRY_VERIFY(app.queries("/club/offers").contains(QStringLiteral("city_id=1")));
    }

    // The card and the offers load and fail separately: a failed card leaves the three offers in
    // place, with the locks of a family without children.
    void failuresStayApartAndOfferNoRetry()
    {
        AppWindow app(communityWindow(kNoFamily, "[]"));
        app.service.route("GET", "/club/card", ScriptedReply::json(500, R"({"detail": "کارت در دسترس نیست"})"));
        app.service.route("GET", "/club/offers", ScriptedReply::json(200, kOffers));
        auto *page = app.open<ClubPage>(QStringLiteral("/club"));
        QTRY_COMPARE(offerCards(page).size(), std::size_t(3));
        auto *cardView = page->findChild<AsyncViewBase *>("club_card");
        QTRY_COMPARE(cardView->shown(), AsyncViewBase::Shown::Error);
        // The error view has no retry button of its own; reloading goes through the page, as F5
        // does below.
        QVERIFY(!cardView->findChild<QAbstractButton *>("async_retry"));
        QCOMPARE(locks(page), (QList<bool>{false, true, true})); // no card: zero children

        // Setting the route again replaces the failing reply. Three children meet the thresholds
        // 0, 2 and 3, so the reload opens all the offers.
        app.service.route("GET", "/club/card", ScriptedReply::json(200, card(3)));
        QTest::keyClick(page->window(), Qt::Key_F5);
        QTRY_COMPARE(locks(page), (QList<bool>{false, false, false}));
    }
};

} // namespace nestara::test

// Widgets need a QApplication, which QTEST_MAIN creates in a test linked with Qt Widgets.
QTEST_MAIN(nestara::test::ClubPageTest)
#include "test_club_page.moc"
