// The journey pages as the router shows them, over the fake service: titles, where each tap
// leads, the stage's checklist across a retry and a reopening, and the keyboard.

#include "app/core/session/session_scope.h"
#include "app/features/content/common/content_tiles.h"
#include "app/features/content/journey/journey_cards.h"
#include "app/features/content/journey/journey_data.h"
#include "app/features/content/journey/journey_page.h"
#include "app/features/content/journey/journey_stage_page.h"
#include "app/features/content/learn/article_page.h"
#include "app/shared/widgets/async_view.h"
#include "app/shared/widgets/decor.h"
#include "tests/support/app_window.h"

#include "platform/widgets/button.h"
#include "platform/widgets/list_tile.h"
#include "platform/widgets/text.h"

#include <QPointer>

using namespace platform::widgets;

namespace nestara::test {

namespace {

// The current stage is spliced in as raw JSON, so callers pass either null or a key with its
// quotes. The third stage is deliberately uneven: its key holds a slash and a question mark, and
// its order is text in Persian digits instead of a number.
QByteArray journeyReply(const char *current)
{
    return QByteArray(R"({"current": )") + current + R"(, "stages": [
        {"key": "decision", "order": 1, "title": "تصمیم", "description": "گفت‌وگو"},
        {"key": "pregnancy", "order": 3, "title": "بارداری", "description": "مراقبت"},
        {"key": "a/b?c", "order": "۴", "title": "دیگر", "description": "کلید ناهموار"}]})";
}

// One stage with three checklist entries and a single article, and nothing under services or
// benefits. Tests refer to the entries by index, 0 to 2.
const QByteArray kStage = R"({"title": "بارداری", "description": "نه ماه مراقبت",
    "checklist": ["ثبت در سامانه", "آزمایش‌ها", "بیمه"],
    "articles": [{"id": 1, "section": "marriage", "stage": "pregnancy", "title": "تغذیه", "summary": "خلاصه",
                  "body": "متن کامل", "read_minutes": 7}], "services": [], "benefits": []})";

} // namespace

// Each test opens a page through a fresh AppWindow, drives it by mouse or keyboard, and then reads
// the router's location and the requests the fake service recorded.
class JourneyPageTest : public QObject {
    Q_OBJECT

private slots:
    // The highlighted and tapped columns are card indexes, and -1 means no card is marked. The
    // location is what the router shows; the requested path is what goes to the service, without
    // its prefix.
    void journeyListsStagesAndOpensOne_data()
    {
        QTest::addColumn<QByteArray>("current");
        QTest::addColumn<int>("highlighted");
        QTest::addColumn<int>("tapped");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("requested");
        QTest::newRow("current null") << QByteArray("null") << -1 << 1 << "/journey/pregnancy" << "/journey/pregnancy";
        QTest::newRow("current tapped") << QByteArray("\"pregnancy\"") << 1 << 1 << "/journey/pregnancy"
                                        << "/journey/pregnancy";
        // A key from the service stays one path segment, in the location and in the request.
        QTest::newRow("key with slash") << QByteArray("\"decision\"") << 0 << 2 << "/journey/a%2Fb%3Fc"
                                        << "/journey/a%2Fb%3Fc";
    }

    void journeyListsStagesAndOpensOne()
    {
        QFETCH(QByteArray, current);
        QFETCH(int, highlighted);
        QFETCH(int, tapped);
        QFETCH(QString, location);
        QFETCH(QString, requested);
        AppWindow app;
        app.service.route("GET", "/journey", ScriptedReply::json(200, journeyReply(current)));
        // Answers whichever stage is tapped, so the encoded key needs no route of its own.
        app.service.setFallback(ScriptedReply::json(200, kStage));
        auto *page = app.open<JourneyPage>(QStringLiteral("/journey"));
        QVERIFY(page);
        QCOMPARE(titleOf(page), QStringLiteral("مسیر خانواده"));
        QTRY_COMPARE(page->findChildren<JourneyStageCard *>().size(), 3);
        const auto cards = page->findChildren<JourneyStageCard *>();
        for (int i = 0; i < cards.size(); ++i) {
            // With -1 the right side is false for every card, so the same loop also checks that
            // none is marked.
            QCOMPARE(cards[i]->isCurrent(), i == highlighted);
            QCOMPARE(cards[i]->findChild<TagLabel *>() != nullptr, i == highlighted);
        }
        // The second card shows "۳", its order from the reply in Persian digits, not its position
        // in the list.
        QCOMPARE(cards[1]->findChild<CircleBadge *>()->text(), QStringLiteral("۳"));
        QCOMPARE(page->findChild<Text *>("intro")->text(),
                 QStringLiteral("در هر مرحله، آموزش‌ها، خدمات و حمایت‌های مرتبط را ببینید."));

        // mouseClick aims at the middle of the widget, which means little until the tile has a
        // size.
        QTRY_VERIFY(cards[tapped]->tile()->height() > 0); // laid out
        QTest::mouseClick(cards[tapped]->tile(), Qt::LeftButton);
        QTRY_COMPARE(app.location(), location);
        QTRY_VERIFY(app.pageAs<JourneyStagePage>());
        // Polled, because the stage's request may leave only after the page is up; until then the
        // last request is still the journey's.
        QTRY_COMPARE(app.service.lastRequest().path, QStringLiteral("/api/v1") + requested);
        // Back returns to the journey, still loaded.
        app.pageAs<JourneyStagePage>()->topBar()->backButton()->click();
        QTRY_COMPARE(app.location(), QStringLiteral("/journey"));
        // One request in all: coming back uses the journey already loaded.
        QCOMPARE(app.requests("GET", "/journey").size(), 1);
    }

    // A failed load leaves the title empty rather than showing the key or the error.
    void stageTitleFollowsTheReply_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("title");
        QTest::newRow("loaded") << 200 << QStringLiteral("بارداری");
        QTest::newRow("failed") << 500 << QString();
    }

    void stageTitleFollowsTheReply()
    {
        QFETCH(int, status);
        QFETCH(QString, title);
        AppWindow app;
        // The delay of 150 ms keeps the reply away long enough to see the page in its loading
        // state.
        app.service.route("GET", "/journey/pregnancy",
                          ScriptedReply::delayed(150, status, status == 200 ? kStage : R"({"detail": "خطا"})"));
        auto *page = app.open<JourneyStagePage>(QStringLiteral("/journey/pregnancy"));
        QVERIFY(page);
        QCOMPARE(page->stageKey(), QStringLiteral("pregnancy"));
        QVERIFY(page->topBar()->isVisible()); // the back action shows before any title
        // Compared at once and not polled: this is the title while the reply is still out.
        QCOMPARE(titleOf(page), QString());
        QTRY_COMPARE(app.requests("GET", "/journey/pregnancy").size(), 1);
        auto *view = page->findChild<AsyncViewBase *>();
        // Accepts either ending, since the row decides which one comes. Only then is the title
        // settled enough to compare.
        QTRY_VERIFY(view->shown() == AsyncViewBase::Shown::Data || view->shown() == AsyncViewBase::Shown::Error);
        QCOMPARE(titleOf(page), title);
        if (status != 200) {
            // Retry asks again for this stage only.
            app.service.route("GET", "/journey/pregnancy", ScriptedReply::json(200, kStage));
            // The good reply is set before the click, so the retry cannot meet the failing one
            // again.
            page->findChild<Button *>("async_retry")->click();
            QTRY_COMPARE(titleOf(page), QStringLiteral("بارداری"));
            // The failed request and the retry, no more.
            QCOMPARE(app.requests("GET", "/journey/pregnancy").size(), 2);
        }
    }

    // A null title gives an empty one, and the empty lists bring no headings: a single
    // SectionTitle is left. The checklist itself still exists, with no rows, so checklist() being
    // non-null is not a sign that there are entries.
    void stageWithNothingButAChecklist()
    {
        AppWindow app({.replies = {{{"GET", "/journey/birth"}, R"({"title": null, "description": "تولد", "checklist": [],
            "articles": [], "services": [], "benefits": []})"}}});
        auto *page = app.open<JourneyStagePage>(QStringLiteral("/journey/birth"));
        QTRY_VERIFY(page->checklist() != nullptr);
        QCOMPARE(titleOf(page), QString());
        QCOMPARE(page->findChildren<SectionTitle *>().size(), 1);
        QCOMPARE(page->checklist()->count(), 0);
    }

    // Follows one set of ticks through its life: made by mouse and keyboard, kept when the stage
    // is fetched again, and gone once the page has been closed and reopened.
    void checklistTicksLiveAsLongAsThePage()
    {
        AppWindow app;
        app.service.route("GET", "/journey/pregnancy", ScriptedReply::json(200, kStage));
        auto *page = app.open<JourneyStagePage>(QStringLiteral("/journey/pregnancy"));
        QTRY_VERIFY(page->checklist());
        Checklist *list = page->checklist();
        QCOMPARE(list->count(), 3);
        QTRY_VERIFY(list->row(1)->height() > 0); // laid out
        QTest::mouseClick(list->row(1), Qt::LeftButton);
        // By keyboard: focus the first row and press Space.
        list->row(0)->setFocus();
        QTest::keyClick(list->row(0), Qt::Key_Space);
        QCOMPARE(list->ticked(), (std::set<int>{0, 1}));
        // Two more clicks on the same row, off and on again, must bring back {0, 1}.
        QTest::mouseClick(list->row(1), Qt::LeftButton);
        QTest::mouseClick(list->row(1), Qt::LeftButton);
        QCOMPARE(list->ticked(), (std::set<int>{0, 1}));

        // A reload keeps the ticks; nothing about them goes to the service.
        app.context.container().invalidate(journeyStageProvider(QStringLiteral("pregnancy")));
        // The second request shows that the reload really happened; without it the ticks would be
        // kept trivially.
        QTRY_COMPARE(app.requests("GET", "/journey/pregnancy").size(), 2);
        // The request being recorded does not mean its reply has been shown, so the page is given
        // time to apply it before the ticks are read.
        app.settle();
        QCOMPARE(page->checklist()->ticked(), (std::set<int>{0, 1}));
        for (const RecordedRequest &r : app.service.requests())
            QCOMPARE(r.method, QByteArray("GET"));

        // Closed and opened again: shown at once from the cache, every box empty.
        const QPointer<JourneyStagePage> closed = page;
        app.router().go(QStringLiteral("/journey/pregnancy"));
        // Old and new page have the same type and location. Waiting for the old one to be deleted
        // ensures that the lookups below find the new one.
        QTRY_VERIFY(closed.isNull());
        QTRY_VERIFY(app.pageAs<JourneyStagePage>());
        QTRY_VERIFY(app.pageAs<JourneyStagePage>()->checklist());
        QVERIFY(app.pageAs<JourneyStagePage>()->checklist()->ticked().empty());
        QCOMPARE(titleOf(app.pageAs<JourneyStagePage>()), QStringLiteral("بارداری"));
        // Still two, so the reopened page made no request of its own.
        QCOMPARE(app.requests("GET", "/journey/pregnancy").size(), 2);
    }

    // The family's values are forgotten (a sign-out, another sign-in) while the stage is open: the
    // view shows loading, its old content goes, and the stage comes again with a fresh checklist.
    void stageForgottenAndLoadedAgainBuildsAFreshChecklist()
    {
        AppWindow app;
        app.service.route("GET", "/journey/pregnancy", ScriptedReply::json(200, kStage));
        auto *page = app.open<JourneyStagePage>(QStringLiteral("/journey/pregnancy"));
        QTRY_VERIFY(page->checklist());
        // The tile must have a size before the click, or the tick that should disappear might
        // never be made.
        QTRY_VERIFY(page->checklist()->row(0)->height() > 0);
        QTest::mouseClick(page->checklist()->row(0), Qt::LeftButton);
        // The second reply is delayed by 100 ms so that the loading state lies between the old
        // content and the new.
        app.service.route("GET", "/journey/pregnancy", ScriptedReply::delayed(100, 200, kStage));
        // Resetting the scope drops the held value, unlike the invalidate in
        // checklistTicksLiveAsLongAsThePage, which keeps the content and its ticks during the
        // reload.
        app.context.container().reset(signedInScope);
        QTRY_COMPARE(app.requests("GET", "/journey/pregnancy").size(), 2);
        // The checklist may be null while loading, so the pointer is tested before its visibility
        // on every try.
        QTRY_VERIFY(page->checklist() && page->checklist()->isVisible());
        QCOMPARE(page->checklist()->count(), 3);
        QVERIFY(page->checklist()->ticked().empty());
    }

    void stageArticleOpensTheArticlePage()
    {
        AppWindow app;
        app.service.route("GET", "/journey/pregnancy", ScriptedReply::json(200, kStage));
        auto *page = app.open<JourneyStagePage>(QStringLiteral("/journey/pregnancy"));
        QTRY_VERIFY(page->checklist());
        ListTile *article = nullptr;
        // Picked by title, because the page may hold other list tiles.
        for (ListTile *tile : page->findChildren<ListTile *>())
            if (tile->titleText()->text() == QStringLiteral("تغذیه"))
                article = tile;
        QVERIFY(article);
        article->setFocus();
        QTest::keyClick(article, Qt::Key_Return);
        QTRY_VERIFY(app.pageAs<ArticlePage>());
        // The location carries no article id. The texts compared below are those of the article
        // inside the stage's reply.
        QCOMPARE(app.location(), QStringLiteral("/article"));
        auto *articlePage = app.pageAs<ArticlePage>();
        QCOMPARE(articlePage->findChild<Text *>("articleTitle")->text(), QStringLiteral("تغذیه"));
        // The 7 of read_minutes appears in Persian digits within the sentence.
        QCOMPARE(articlePage->findChild<Text *>("readingTime")->text(), QStringLiteral("۷ دقیقه مطالعه"));
        QCOMPARE(articlePage->findChild<Text *>("articleBody")->text(), QStringLiteral("متن کامل"));
        QCOMPARE(titleOf(articlePage), QString());
        // Escape closes it and the stage is still there with its list.
        QTest::keyClick(articlePage, Qt::Key_Escape);
        QTRY_COMPARE(app.location(), QStringLiteral("/journey/pregnancy"));
        // The same pointer as before: the stage page stayed alive under the article and was not
        // built again.
        QCOMPARE(app.pageAs<JourneyStagePage>(), page);
    }
};

} // namespace nestara::test

// The class lives in a namespace, so its full name is given here, outside it.
QTEST_MAIN(nestara::test::JourneyPageTest)
#include "test_journey_page.moc"
