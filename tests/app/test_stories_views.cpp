// The stories, market and club regions over the fake service: requests per filter, the like
// flow, and offers locked by the card's children.

#include "app/features/content/presentation/community_views.h"
#include "app/features/content/presentation/content_cards.h"
#include "app/shared/widgets/story_card.h"
#include "tests/app/community_fixtures.h"
#include "tests/support/test_helpers.h"

#include "platform/widgets/button.h"
#include "platform/widgets/chip.h"
#include "platform/widgets/list_tile.h"
#include "platform/widgets/text.h"

#include <QTest>

using namespace platform::widgets;

namespace nestara::test {

namespace {

// Collects raw queries in the order the service recorded them. Filtering by GET keeps posts out of
// the counts. The result is a snapshot, so waiting checks call this again on every poll.
QStringList queriesOf(const FakeService &service, const QString &path)
{
    QStringList queries;
    for (const RecordedRequest &r : service.requests())
        if (r.apiPath() == path && r.method == "GET")
            queries << r.rawQuery;
    return queries;
}

} // namespace

// The views are built directly with a service container, without routes or pages around them. In
// each test the served context is declared before the window, so the window and its view are
// destroyed first, while the container they were given still exists.
class CommunityViewsTest : public QObject {
    Q_OBJECT

private slots:
    // The topic is an optional: no value means all topics, which must give an empty query and
    // select the "all" chip.
    void storiesTopicFromTheRoute_data()
    {
        QTest::addColumn<std::optional<QString>>("topic");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("selected");
        QTest::newRow("housing") << std::optional<QString>(QStringLiteral("housing")) << "topic=housing" << "topic_housing";
        QTest::newRow("all") << std::optional<QString>() << "" << "topic_all";
    }

    void storiesTopicFromTheRoute()
    {
        QFETCH(std::optional<QString>, topic);
        QFETCH(QString, query);
        QFETCH(QString, selected);
        ServedContext served(QStringLiteral("token"));
        served.service.route("GET", "/stories", ScriptedReply::json(200, "[]"));
        auto window = themedWindow();
        auto *view = new StoriesView(served.context.container(), topic, window.get());
        QTRY_COMPARE(queriesOf(served.service, "/stories"), QStringList{query});
        QVERIFY(view->findChild<Chip *>(selected)->isChecked());
        // Pressing the selected topic again keeps it.
        QTest::mouseClick(view->findChild<Chip *>(selected), Qt::LeftButton);
        // The topic chips act as a choice that cannot be emptied, unlike the market's mode chip,
        // where a second press clears the filter.
        QVERIFY(view->findChild<Chip *>(selected)->isChecked());
        QCOMPARE(view->topic(), topic);
    }

    void likeSendsOneAndShowsTheServicesCount()
    {
        ServedContext served(QStringLiteral("token"));
        // One queued reply with 4 likes for the first load, and a standing route with 5 for the
        // reload, so the figure on the card tells which reply it came from.
        served.service.enqueue(ScriptedReply::json(200, storyListReply(4)));
        served.service.route("POST", "/stories/42/like", ScriptedReply::delayed(150, 200, R"({"id": 42, "likes": 5})"));
        served.service.route("GET", "/stories", ScriptedReply::json(200, storyListReply(5)));
        auto window = themedWindow();
        auto *view = new StoriesView(served.context.container(), std::nullopt, window.get());
        QTRY_VERIFY(view->findChild<StoryCard *>() != nullptr);
        // Calls the view directly instead of pressing a button, so the guard against a second like
        // is tested in the view itself. The delayed reply keeps the first like pending during the
        // second call.
        view->like(42);
        view->like(42); // pressed twice quickly
        // The second list request is the reload caused by the like; waiting for it ensures the
        // posts are counted after the like has run its course.
        QTRY_COMPARE(queriesOf(served.service, "/stories").size(), 2);
        int likes = 0;
        for (const RecordedRequest &r : served.service.requests())
            if (r.method == "POST") {
                ++likes;
                QCOMPARE(r.apiPath(), QStringLiteral("/stories/42/like"));
                QVERIFY(r.body.isEmpty());
            }
        QCOMPARE(likes, 1);
        // The count is shown in Persian digits, so the 5 from the service is looked for as ۵.
        QTRY_VERIFY(view->findChild<StoryCard *>() &&
                    view->findChild<StoryCard *>()->likeButton()->text().contains(QStringLiteral("۵")));
    }

    void marketRequestsPerFilter()
    {
        ServedContext served(QStringLiteral("token"));
        served.service.route("GET", "/market", ScriptedReply::json(200, "[]"));
        // The family lookup fails with 404, so the view has no city to filter by. The loop at the
        // end relies on this.
        served.service.route("GET", "/me/family", ScriptedReply::json(404, R"({"detail": "x"})"));
        auto window = themedWindow();
        auto *view = new MarketView(served.context.container(), window.get());
        // contains() on a string list compares whole entries. The empty string stands for a
        // request without filters, and "category=toys" further down is not satisfied by the
        // earlier "category=toys&mode=lend".
        QTRY_VERIFY(queriesOf(served.service, "/market").contains(QString()));
        QTest::mouseClick(view->findChild<Chip *>("mode_lend"), Qt::LeftButton);
        QTRY_VERIFY(queriesOf(served.service, "/market").contains("mode=lend"));
        QTest::mouseClick(view->findChild<Chip *>("category_toys"), Qt::LeftButton);
        // Pins the order as well: category comes before mode, although mode was chosen first.
        QTRY_VERIFY(queriesOf(served.service, "/market").contains("category=toys&mode=lend"));
        // A second press clears the mode; the category stays.
        QTest::mouseClick(view->findChild<Chip *>("mode_lend"), Qt::LeftButton);
        QTRY_VERIFY(queriesOf(served.service, "/market").contains("category=toys"));
        // The key is the view's own record of its filters, checked here besides the requests and
        // the chip so that all three agree.
        QVERIFY(!view->key().mode && view->key().category == QStringLiteral("toys"));
        QVERIFY(!view->findChild<Chip *>("mode_lend")->isChecked());
        for (const QString &q : queriesOf(served.service, "/market"))
            QVERIFY(!q.contains("city_id")); // no city, no city_id
    }

    void clubLocksOffersByTheCardsChildren()
    {
        ServedContext served(QStringLiteral("token"));
        // The card has two children, no name and a plain number as member id; the checks below
        // depend on each of these.
        served.service.route("GET", "/club/card",
                             ScriptedReply::json(200, R"({"name": null, "children_count": 2, "level": "gold",
                                 "member_id": 1024, "verify_code": "4815"})"));
        // The first offer needs three children and the second two, so one lies just above the
        // card's count and the other exactly at it.
        served.service.route("GET", "/club/offers", ScriptedReply::json(200, R"([
            {"id": 1, "partner": "الف", "category": "shop", "title": "سه", "description": "", "discount_percent": 20, "min_children": 3},
            {"id": 2, "partner": "ب", "category": "shop", "title": "دو", "description": "", "discount_percent": 10, "min_children": 2}])"));
        served.service.route("GET", "/me/family", ScriptedReply::json(404, R"({"detail": "x"})"));
        auto window = themedWindow();
        auto *view = new ClubView(served.context.container(), window.get());
        QTRY_VERIFY(view->findChild<FamilyCard *>() != nullptr);
        QTRY_COMPARE(view->findChildren<ListTile *>().size(), 2);
        // With 2 children the offer for 3 is locked and the offer for 2 is open, so reaching the
        // minimum is enough. The tiles are expected in the order of the reply.
        QTRY_VERIFY(view->findChildren<ListTile *>()[0]->findChild<QWidget *>("padlock") != nullptr);
        QVERIFY(view->findChildren<ListTile *>()[1]->findChild<QWidget *>("padlock") == nullptr);
        // A null name is replaced by a general title instead of leaving the line empty.
        QCOMPARE(view->findChild<Text *>("card_name")->text(), QStringLiteral("خانواده شما"));
        QCOMPARE(view->findChild<Text *>("card_children")->text(), QStringLiteral("۲ فرزند · سطح: خانواده طلایی"));
        // The id is shown in Persian digits without a thousands separator, since it is an
        // identifier and not an amount.
        QCOMPARE(view->findChild<Text *>("card_member_id")->text(), QStringLiteral("۱۰۲۴"));
        QVERIFY(!queriesOf(served.service, "/club/offers").first().contains("city_id"));
        const int before = served.service.requestCount();
        view->refresh();
        // Refreshing must send at least two new requests. The lower bound leaves room for others,
        // such as the family lookup.
        QTRY_VERIFY(served.service.requestCount() >= before + 2);
    }
};

} // namespace nestara::test

QTEST_MAIN(nestara::test::CommunityViewsTest)
#include "test_stories_views.moc"
