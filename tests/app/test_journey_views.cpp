// The journey and a stage over the fake service: what is requested, what is shown, and the
// checklist's ticks across a retry.

#include "app/features/content/presentation/content_cards.h"
#include "app/features/content/presentation/content_views.h"
#include "app/features/content/data/content_repository.h"
#include "app/shared/widgets/async_view.h"
#include "app/shared/widgets/decor.h"
#include "tests/app/community_fixtures.h"
#include "tests/support/test_helpers.h"

#include "platform/widgets/list_tile.h"
#include "platform/widgets/text.h"

#include <QTest>
#include <QVBoxLayout>

using namespace platform::widgets;

namespace nestara::test {

namespace {

// The %1 is replaced by raw JSON, either null or a quoted key, before the reply is served. The
// orders 1 and 3 leave a gap, which lets a test tell an order from a position.
const QByteArray kJourney = R"({"current": %1, "stages": [
    {"key": "decision", "order": 1, "title": "تصمیم", "description": "گفت‌وگو"},
    {"key": "pregnancy", "order": 3, "title": "بارداری", "description": "مراقبت"}]})";

// Three checklist entries and one article whose own stage is null; it must be listed under the
// stage all the same.
const QByteArray kStage = R"({"title": "بارداری", "description": "نه ماه مراقبت",
    "checklist": ["ثبت در سامانه", "آزمایش‌ها", "بیمه"],
    "articles": [{"id": 1, "section": "marriage", "stage": null, "title": "تغذیه", "summary": "خلاصه",
                  "body": "متن", "read_minutes": 7}], "services": [], "benefits": []})";

// Finds a descendant by type, and by object name when one is given. Null if there is none.
template <typename T>
T *shown(QWidget *root, const char *name = nullptr)
{
    return name ? root->findChild<T *>(QLatin1String(name)) : root->findChild<T *>();
}

} // namespace

// The views are built directly on a container, without router or pages, and report taps through
// callbacks. The tests therefore check what a view hands to its owner, not where the app goes.
class JourneyViewsTest : public QObject {
    Q_OBJECT

private slots:
    void journeyMarksTheCurrentStage_data()
    {
        QTest::addColumn<QByteArray>("current");
        QTest::addColumn<int>("highlighted");
        QTest::newRow("pregnancy") << QByteArray("\"pregnancy\"") << 1;
        QTest::newRow("null") << QByteArray("null") << -1;
    }

    void journeyMarksTheCurrentStage()
    {
        QFETCH(QByteArray, current);
        QFETCH(int, highlighted);
        // Declared before the window, so it is destroyed after it: the views are gone before the
        // container they were given.
        ServedContext served(QStringLiteral("token"));
        // The replacement is made in a copy, leaving the shared text intact for the next row.
        served.service.route("GET", "/journey", ScriptedReply::json(200, QByteArray(kJourney).replace("%1", current)));
        auto window = themedWindow();
        QStringList opened;
        auto *view = new JourneyView(served.context.container(), [&opened](const QString &key) { opened << key; },
                                     window.get());
        window->setLayout(new QVBoxLayout);
        // The layout gives the view a size inside the window, which the click on a card further
        // down relies on.
        window->layout()->addWidget(view);
        QTRY_COMPARE(view->findChildren<JourneyStageCard *>().size(), 2);
        const auto cards = view->findChildren<JourneyStageCard *>();
        // The index -1 matches no card, so the "null" row requires all of them to be unmarked.
        for (int i = 0; i < cards.size(); ++i)
            QCOMPARE(cards[i]->isCurrent(), i == highlighted);
        QCOMPARE(cards[1]->findChild<CircleBadge *>()->text(), QStringLiteral("۳"));
        QCOMPARE(shown<Text>(view, "intro")->text(),
                 QStringLiteral("در هر مرحله، آموزش‌ها، خدمات و حمایت‌های مرتبط را ببینید."));
        QTest::mouseClick(cards[1]->tile(), Qt::LeftButton);
        // No polling needed: the callback runs during the click itself, and it receives the
        // stage's key rather than its title.
        QCOMPARE(opened, QStringList{QStringLiteral("pregnancy")});
        QCOMPARE(served.service.lastRequest().apiPath(), QStringLiteral("/journey"));
    }

    void stageShowsItsPartsAndKeepsTicksAcrossARetry()
    {
        ServedContext served(QStringLiteral("token"));
        served.service.route("GET", "/journey/pregnancy", ScriptedReply::json(200, kStage));
        auto window = themedWindow();
        std::vector<QString> openedArticles;
        auto *view = new JourneyStageView(served.context.container(), QStringLiteral("pregnancy"),
                                          [&](const Article &a) { openedArticles.push_back(a.title()); }, window.get());
        // Nothing has run the event loop since the view was made, so no reply can have been
        // handled yet.
        QCOMPARE(view->title(), QString()); // empty until the reply
        QTRY_COMPARE(view->title(), QStringLiteral("بارداری"));
        QCOMPARE(served.service.lastRequest().apiPath(), QStringLiteral("/journey/pregnancy"));
        Checklist *list = view->checklist();
        QCOMPARE(list->count(), 3);
        // Ticked in the order 1, 0 but expected as {0, 1}: the ticks are a set of row indexes,
        // without a history.
        list->toggle(1);
        list->toggle(0);

        served.context.container().invalidate(journeyStageProvider(QStringLiteral("pregnancy")));
        QTRY_COMPARE(served.service.requestCount(), 2);
        // The count reaches 2 when the request arrives, which is before its reply is shown. The
        // pause lets the reply be applied, so the checks below look at the view after the reload.
        QTest::qWait(50);
        // The very same widget, so the reload did not rebuild the checklist; that is how the ticks
        // survive.
        QCOMPARE(view->checklist(), list);
        QCOMPARE(view->checklist()->ticked(), (std::set<int>{0, 1}));

        // Taken as the last list tile in the view. The title is checked before the click, so a
        // tile added after it would fail here rather than open something else.
        auto *article = view->findChildren<ListTile *>().last();
        QCOMPARE(article->titleText()->text(), QStringLiteral("تغذیه"));
        QTest::mouseClick(article, Qt::LeftButton);
        QCOMPARE(openedArticles, std::vector<QString>{QStringLiteral("تغذیه")});
    }

    void stageWithNothingButAChecklist()
    {
        ServedContext served(QStringLiteral("token"));
        served.service.route("GET", "/journey/birth",
                             ScriptedReply::json(200, R"({"title": null, "description": "تولد", "checklist": [],
                                 "articles": [], "services": [], "benefits": []})"));
        auto window = themedWindow();
        // An empty callback is enough, as this stage has no article to tap.
        auto *view = new JourneyStageView(served.context.container(), QStringLiteral("birth"), {}, window.get());
        // Waits for the checklist as the sign that the reply was shown. It exists even with no
        // entries; the null title and the empty lists leave one heading and no rows.
        QTRY_VERIFY(view->checklist() != nullptr);
        QCOMPARE(view->title(), QString());
        QCOMPARE(view->findChildren<SectionTitle *>().size(), 1);
        QCOMPARE(view->checklist()->count(), 0);
    }

    // A 500 reply must bring the view to its error state and leave the title empty. The state is
    // polled, because the view starts out before any reply.
    void failedStageOffersRetry()
    {
        ServedContext served(QStringLiteral("token"));
        served.service.route("GET", "/journey/birth", ScriptedReply::json(500, R"({"detail": "خطا"})"));
        auto window = themedWindow();
        auto *view = new JourneyStageView(served.context.container(), QStringLiteral("birth"), {}, window.get());
        auto *async = view->findChild<AsyncViewBase *>();
        QTRY_COMPARE(async->shown(), AsyncViewBase::Shown::Error);
        QCOMPARE(view->title(), QString());
    }
};

} // namespace nestara::test

// Creates the application object the widgets need, then runs the slots.
QTEST_MAIN(nestara::test::JourneyViewsTest)
#include "test_journey_views.moc"
