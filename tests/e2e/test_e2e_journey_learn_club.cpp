// A family on the journey, learn and club pages against the real reference service: it reads the
// journey and ticks a stage's checklist, opens an article from learn, and sees the club's offers
// locked by its number of children.

#include "app/app.h"
#include "app/core/router/app_router.h"
#include "app/features/content/club/club_cards.h"
#include "app/features/content/club/club_data.h"
#include "app/features/content/club/club_page.h"
#include "app/features/content/common/content_tiles.h"
#include "app/features/content/journey/journey_cards.h"
#include "app/features/content/journey/journey_data.h"
#include "app/features/content/journey/journey_page.h"
#include "app/features/content/journey/journey_stage_page.h"
#include "app/features/content/learn/article_card.h"
#include "app/features/content/learn/article_page.h"
#include "app/features/content/learn/learn_data.h"
#include "app/features/content/learn/learn_page.h"
#include "app/features/content/market/market_card.h"
#include "app/features/content/market/market_data.h"
#include "app/features/content/stories/stories_data.h"
#include "tests/server/server_harness.h"
#include "tests/support/await.h"
#include "tests/support/test_helpers.h"

#include "platform/widgets/button.h"
#include "platform/widgets/list_tile.h"
#include "platform/widgets/text.h"
#include "platform/widgets/top_bar.h"

#include <QTest>

using platform::widgets::ListTile;
using platform::widgets::Text;

namespace nestara::test {

namespace {

// Used both for the family's profile and for the offers asked of the repository. The two must
// agree, or the club page would be compared with another city's offers.
constexpr int kCityId = 1;

// Returns the first page of type P that is visible, passing over hidden ones that are still in the
// widget tree. Null means none is shown yet, so callers poll it.
template <typename P>
P *shownPage(QWidget *root)
{
    for (P *page : root->findChildren<P *>())
        if (page->isVisible())
            return page;
    return nullptr;
}

} // namespace

class JourneyLearnClubEndToEndTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once, so all the tests share one service, one family and one window. The profile is
    // stored through the service before the application starts, and each test begins by sending
    // the router to its own page.
    void initTestCase()
    {
        QVERIFY2(_server.start(), qPrintable(_server.lastError()));
        ApiSession family(_server.port());
        QVERIFY(family.login("09127778899").contains("access_token"));
        QCOMPARE(family.put("/me/family", sampleProfile(kCityId)).status, 200); // one child
        // The options are given by position, so the order here has to follow the order of the
        // fields in TestContext::Options.
        _context = std::make_unique<TestContext>(TestContext::Options{
            _server.baseUrl(),
            QString::fromStdString(*family.token()), std::nullopt, {}, {}});
        _root = std::make_unique<NestaraApp>(_context->container());
        _root->resize(1100, 800);
        _root->show();
    }

    // Destroys the window while its container and the service still exist. Those two go later,
    // with the test object.
    void cleanupTestCase() { _root.reset(); }

    void readsTheJourneyAndTicksAStage()
    {
        router().go(routes::kJourney);
        JourneyPage *journey = nullptr;
        // The assignment is repeated on each poll, so the pointer that ends the wait is the one
        // used below.
        QTRY_VERIFY((journey = shownPage<JourneyPage>(_root.get())));
        QTRY_VERIFY_WITH_TIMEOUT(journey->findChildren<JourneyStageCard *>().size() >= 6, 10000);
        const auto cards = journey->findChildren<JourneyStageCard *>();
        // The profile's stage is the family's present one.
        int current = -1;
        for (int i = 0; i < cards.size(); ++i)
            if (cards[i]->isCurrent())
                current = i;
        QVERIFY(current >= 0);
        QTRY_VERIFY(cards[current]->tile()->height() > 0); // laid out
        QTest::mouseClick(cards[current]->tile(), Qt::LeftButton);
        // The stage in the address is that of the sample profile, so this breaks if sampleProfile
        // is given another stage.
        QTRY_COMPARE(router().currentLocation(), QStringLiteral("/journey/pregnancy"));

        JourneyStagePage *stage = nullptr;
        QTRY_VERIFY((stage = shownPage<JourneyStagePage>(_root.get())));
        // The page is shown before its content has come, and checklist() is null until then.
        QTRY_VERIFY_WITH_TIMEOUT(stage->checklist() != nullptr, 10000);
        QVERIFY(!stage->topBar()->title().isEmpty());
        Checklist *list = stage->checklist();
        QVERIFY(list->count() >= 2);
        // A mouse click is aimed at the middle of the widget, so the row needs a real size before
        // it is clicked.
        QTRY_VERIFY(list->row(1)->height() > 0);
        QTest::mouseClick(list->row(1), Qt::LeftButton);
        // Rows count from zero: clicking row(1), the second one, must leave exactly {1} ticked,
        // which is why at least two rows are required above.
        QCOMPARE(list->ticked(), std::set<int>{1});
        stage->topBar()->backButton()->click();
        QTRY_VERIFY(shownPage<JourneyPage>(_root.get()));
    }

    void opensAnArticleFromLearn()
    {
        router().go(QStringLiteral("/learn?section=fathers"));
        LearnPage *learn = nullptr;
        QTRY_VERIFY((learn = shownPage<LearnPage>(_root.get())));
        ListTile *article = nullptr;
        QString title;
        // The lambda is called in place on every poll and scans the tiles afresh, as they appear
        // once the data has arrived. It skips the tile named "counselling", which would not lead
        // to an article, and keeps both the tile and its title, so that the article page can be
        // compared with what was clicked.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (ListTile *tile : learn->findChildren<ListTile *>())
                    if (tile->isVisible() && tile->objectName() != QStringLiteral("counselling")) {
                        article = tile;
                        title = tile->titleText()->text();
                        return true;
                    }
                return false;
            }(),
            10000);
        QTRY_VERIFY(article->height() > 0);
        QTest::mouseClick(article, Qt::LeftButton);
        ArticlePage *page = nullptr;
        QTRY_VERIFY((page = shownPage<ArticlePage>(_root.get())));
        QCOMPARE(page->findChild<Text *>("articleTitle")->text(), title);
        QVERIFY(page->findChild<Text *>("readingTime")->text().endsWith(QStringLiteral(" دقیقه مطالعه")));
        QVERIFY(!page->findChild<Text *>("articleBody")->text().isEmpty());
    }

    void seesOffersLockedByItsChildren()
    {
        router().go(routes::kClub);
        ClubPage *club = nullptr;
        QTRY_VERIFY((club = shownPage<ClubPage>(_root.get())));
        QTRY_VERIFY_WITH_TIMEOUT(club->findChild<FamilyCard *>() != nullptr, 10000);
        // The leading digit is the number of children, one in the sample profile. The locks
        // expected below rest on the same number.
        QCOMPARE(club->findChild<Text *>("card_children")->text().left(1), QStringLiteral("۱"));

        // What the service offers in the family's city, and what it asks of a family.
        const auto offers = await(_context->container().read(contentRepositoryProvider)->clubOffers(kCityId));
        QVERIFY(!offers.empty());
        std::vector<bool> expected;
        // True means locked. With one child in the family, an offer asking for two gives true and
        // an offer asking for one gives false.
        for (const ClubOffer &offer : offers)
            expected.push_back(offer.minChildren() > 1);
        // Without at least one locked offer the comparison below could pass with no padlock ever
        // drawn.
        QVERIFY(std::count(expected.begin(), expected.end(), true) > 0);

        std::vector<bool> shown;
        // Compares position by position, so the page must list the offers in the order the
        // repository gives them. The list is cleared on every poll, otherwise the tiles of an
        // earlier pass would be counted again.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                shown.clear();
                auto *list = club->findChild<QWidget *>("club_offers");
                if (!list)
                    return false;
                for (ListTile *tile : list->findChildren<ListTile *>())
                    shown.push_back(tile->findChild<QWidget *>("padlock") != nullptr);
                return shown == expected;
            }(),
            10000);
    }

private:
    platform::router::Router &router() { return *_context->container().read(routerProvider); }

    // The order of these members matters: the context uses the server's address and the window
    // uses the context. They are destroyed in reverse.
    ServerProcess _server;
    std::unique_ptr<TestContext> _context;
    std::unique_ptr<NestaraApp> _root;
};

} // namespace nestara::test

QTEST_MAIN(nestara::test::JourneyLearnClubEndToEndTest)
#include "test_e2e_journey_learn_club.moc"
