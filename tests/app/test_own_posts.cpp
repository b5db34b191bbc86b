// What families post is looked after: reporting another family's story or listing from the report
// sheet, and the family's own stories and listings with what became of each, a listing removed
// from there after a question. Over the fake service, in the application window.

#include "app/features/content/common/content_tiles.h"
#include "app/features/content/common/own_post_card.h"
#include "app/features/content/common/report_sheet.h"
#include "app/features/content/market/market_page.h"
#include "app/features/content/market/my_listings_page.h"
#include "app/features/content/stories/my_stories_page.h"
#include "app/features/content/stories/stories_page.h"
#include "tests/app/community_fixtures.h"
#include "tests/support/app_window.h"

#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/button.h"
#include "platform/widgets/chip.h"
#include "platform/widgets/list_tile.h"
#include "platform/widgets/text_field.h"

#include <QTest>

using namespace platform::widgets;

namespace nestara::test {

namespace {

// Drives the application window by routes and clicks, then checks both what the widgets show and
// which requests the service recorded. The helpers before the class hold the replies, find a card
// by its title and bring up the report sheet. Each test builds its own window, so its request
// counts start from nothing. Replies that differ from the shared fixtures are set with serve()
// before the page that needs them is opened. Replies arrive through the event loop, so a check
// that depends on one waits first, and the plain comparisons after it rely on that wait.
const QString kThanks = QStringLiteral("گزارش شما رسید. ممنون که کمک می‌کنید.");

// Four stories of the family, one in each state.
const QByteArray kMyStories = R"([
    {"id": 4, "author_alias": "ما", "topic": "housing", "title": "تازه", "body": "متن", "children_count": 1,
     "likes": 0, "state": "pending", "reason": null},
    {"id": 3, "author_alias": "ما", "topic": "economy", "title": "پذیرفته", "body": "متن", "children_count": 1,
     "likes": 2, "state": "approved", "reason": null},
    {"id": 2, "author_alias": "ما", "topic": "worries", "title": "ردشده", "body": "متن", "children_count": 1,
     "likes": 0, "state": "rejected", "reason": "نام یک همسایه در متن آمده است."},
    {"id": 1, "author_alias": "ما", "topic": "housing", "title": "پنهان", "body": "متن", "children_count": 1,
     "likes": 0, "state": "hidden", "reason": "گزارش خانواده‌ها در حال بررسی است."}])";

// Searches the page's whole widget tree and returns the first card whose title matches exactly, or
// null. The cards must already be there, so callers wait for the list first; the titles in
// kMyStories differ, so each names one card.
OwnPostCard *ownCardTitled(QWidget *page, const QString &title)
{
    for (OwnPostCard *card : page->findChildren<OwnPostCard *>())
        if (card->tile()->titleText()->text() == title)
            return card;
    return nullptr;
}

// Leaves the window on /stories with a card opened and the sheet up, and returns the form in it.
// The result is null when the report button gets no size within qWaitFor's default five seconds.
ReportForm *openReportOfStory(AppWindow &app)
{
    app.go(QStringLiteral("/stories"));
    auto *card = app.find<StoryCard>();
    openCard(card);
    // The button's rectangle is empty until the opened card is laid out. qWaitFor keeps the event
    // loop running meanwhile, so the layout can happen before the click.
    if (!QTest::qWaitFor([card] { return !card->reportButton()->rect().isEmpty(); }))
        return nullptr;
    AppWindow::click(card->reportButton());
    return app.find<ReportForm>();
}

} // namespace

class OwnPostsTest : public QObject {
    Q_OBJECT

private slots:
    // Each row picks one story of kMyStories by title and gives its expected chip and reason line,
    // so a title changed there must change here too.
    void myStoriesShowWhatBecameOfEach_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("reason");
        QTest::newRow("pending") << "تازه" << "در انتظار بررسی" << QString();
        QTest::newRow("approved") << "پذیرفته" << "منتشر شده" << QString();
        // The reply holds only the bare sentence; the word before the colon is expected from the
        // card itself.
        QTest::newRow("rejected") << "ردشده" << "رد شده" << "دلیل: نام یک همسایه در متن آمده است.";
        QTest::newRow("hidden") << "پنهان" << "پنهان شده" << "دلیل: گزارش خانواده‌ها در حال بررسی است.";
    }

    void myStoriesShowWhatBecameOfEach()
    {
        QFETCH(QString, title);
        QFETCH(QString, state);
        QFETCH(QString, reason);
        AppWindow app(communityWindow());
        app.serve("GET", "/me/stories", kMyStories);
        app.go(QStringLiteral("/stories"));
        AppWindow::click(app.find<QAbstractButton>(QStringLiteral("myStories")));
        QTRY_COMPARE(app.path(), QStringLiteral("/stories/mine"));
        auto *page = app.pageAs<MyStoriesPage>();
        // Four is the number of stories in kMyStories. Waiting for all of them keeps the lookup by
        // title from running before the reply is shown.
        QTRY_COMPARE(page->findChildren<OwnPostCard *>().size(), 4);
        OwnPostCard *card = ownCardTitled(page, title);
        QVERIFY(card);
        QCOMPARE(card->stateChip()->text(), state);
        // isVisibleTo(card) tells whether the text would show if the card did, so the answer does
        // not depend on the window or on scrolling. A pending story has a null reason: the text
        // must be hidden and, on the next line, empty.
        QCOMPARE(card->reasonText()->isVisibleTo(card), !reason.isEmpty());
        QCOMPARE(card->reasonText()->text(), reason);
        // The family's list is asked for whole, with no query such as a topic. The cards above
        // came from this request, so there is a first one to read.
        QCOMPARE(app.requests("GET", "/me/stories").first().rawQuery, QString());
    }

    // The list is asked for on every visit: a decision may have come since the last one.
    void myListingsAskAgainOnEveryVisit()
    {
        AppWindow app(communityWindow());
        app.go(QStringLiteral("/market"));
        AppWindow::click(app.find<QAbstractButton>(QStringLiteral("myListings")));
        // The page is null until the route has changed, so it is tested before its children are
        // searched.
        QTRY_VERIFY(app.pageAs<MyListingsPage>() && app.pageAs<MyListingsPage>()->findChild<OwnPostCard *>());
        OwnPostCard *card = app.pageAs<MyListingsPage>()->findChild<OwnPostCard *>();
        QCOMPARE(card->tile()->titleText()->text(), QStringLiteral("کالسکه"));
        QCOMPARE(card->tile()->subtitleText()->text(), QStringLiteral("کالسکه · ۴,۵۰۰,۰۰۰ تومان"));
        QCOMPARE(card->stateChip()->text(), QStringLiteral("منتشر شده"));
        QVERIFY(!card->reasonText()->isVisibleTo(card));
        app.pressOnPage(Qt::Key_Escape);
        // The next click must land on the market's button, so the test waits until Escape has
        // really led back there.
        QTRY_COMPARE(app.path(), QStringLiteral("/market"));
        AppWindow::click(app.find<QAbstractButton>(QStringLiteral("myListings")));
        // One request for each of the two visits; a list kept from the first visit would leave the
        // count at 1.
        QTRY_COMPARE(app.count("GET", "/me/listings"), 2);
    }

    // Nothing goes before a category is chosen; the comment goes trimmed, and the story says
    // it was reported, across another topic and back.
    void aStoryIsReportedWithItsCategoryAndComment()
    {
        AppWindow app(communityWindow());
        app.show();
        ReportForm *form = openReportOfStory(app);
        QVERIFY(form);
        QVERIFY(!form->sendButton()->isEnabled());
        AppWindow::click(form->findChild<Chip *>(QStringLiteral("report_spam")));
        AppWindow::click(form->findChild<Chip *>(QStringLiteral("report_scam")));
        // Choosing a second category releases the first, which is why the body below carries only
        // "scam".
        QVERIFY(!form->findChild<Chip *>(QStringLiteral("report_spam"))->isChecked());
        form->commentField()->setText(QStringLiteral("  شماره کارت خواست  "));
        QVERIFY(form->sendButton()->isEnabled());
        AppWindow::click(form->sendButton());

        QTRY_COMPARE(app.snack(), kThanks);
        const QList<RecordedRequest> sent = app.requests("POST", "/stories/42/report");
        QCOMPARE(sent.size(), 1);
        // Compared byte for byte: the two spaces at each end of the typed comment are gone, those
        // between its words stay, and the category comes first.
        QCOMPARE(sent.first().body, QByteArray(R"({"category":"scam","comment":"شماره کارت خواست"})"));
        QTRY_VERIFY(!app.shown<ReportForm>());
        QCOMPARE(app.find<StoryCard>()->reportButton()->text(), QStringLiteral("گزارش شد"));
        // The disabled button is what keeps the same story from being reported twice.
        QVERIFY(!app.find<StoryCard>()->reportButton()->isEnabled());

        AppWindow::click(app.find<QAbstractButton>(QStringLiteral("topic_economy")));
        // The first request came from opening the page, the second from choosing the topic. The
        // list was thus fetched anew, and the mark checked below has to outlast that.
        QTRY_COMPARE(app.count("GET", "/stories"), 2);
        AppWindow::click(app.find<QAbstractButton>(QStringLiteral("topic_all")));
        QTRY_VERIFY(app.find<StoryCard>());
        QCOMPARE(app.find<StoryCard>()->reportButton()->text(), QStringLiteral("گزارش شد"));
    }

    // The service's own sentence stays in the sheet with what was chosen and typed.
    void aRefusedReportStaysInTheSheet()
    {
        AppWindow app(communityWindow());
        // The refusal is set for this one path, so the stories themselves still load and the sheet
        // can open.
        app.serve("POST", "/stories/42/report", R"({"detail": "این تجربه پیدا نشد."})", 404);
        app.show();
        ReportForm *form = openReportOfStory(app);
        AppWindow::click(form->findChild<Chip *>(QStringLiteral("report_other")));
        form->commentField()->setText(QStringLiteral("توضیح"));
        AppWindow::click(form->sendButton());
        QTRY_COMPARE(app.find<Text>(QStringLiteral("reportError"))->text(), QStringLiteral("این تجربه پیدا نشد."));
        QVERIFY(app.shown<ReportForm>());
        QCOMPARE(form->draft()->comment, QStringLiteral("توضیح"));
        // Only a report that was accepted marks the story; after a refusal the button keeps its
        // first wording.
        QCOMPARE(app.find<StoryCard>()->reportButton()->text(), QStringLiteral("گزارش"));
    }

    // A listing opens whole in a sheet, is reported from there, and says so when opened again.
    void aListingIsReportedFromItsDetails()
    {
        AppWindow app(communityWindow());
        app.show();
        app.go(QStringLiteral("/market"));
        auto *tile = app.find<ListTile>();
        // The tile may be found before it takes clicks, and a click sent too early would open no
        // details.
        QTRY_VERIFY(tile->isClickable());
        AppWindow::click(tile);
        QWidget *details = app.find(QStringLiteral("listingDetails"));
        QVERIFY(details);
        QVERIFY(showsText(details, QStringLiteral("۴,۵۰۰,۰۰۰ تومان")));
        QVERIFY(showsText(details, QStringLiteral("تمیز")));
        QVERIFY(showsText(details, QStringLiteral("0912")));
        AppWindow::click(details->findChild<Button *>(QStringLiteral("reportButton")));
        ReportForm *form = app.find<ReportForm>();
        QVERIFY(form);
        AppWindow::click(form->findChild<Chip *>(QStringLiteral("report_spam")));
        AppWindow::click(form->sendButton());
        QTRY_COMPARE(app.snack(), kThanks);
        // With nothing typed the comment key is left out altogether, not sent as an empty string.
        QCOMPARE(app.requests("POST", "/market/11/report").first().body, QByteArray(R"({"category":"spam"})"));

        // The first sheet must be gone before the listing is opened again, so that the button read
        // below belongs to the new details.
        QTRY_VERIFY(!app.shown<ReportForm>());
        AppWindow::click(app.find<ListTile>());
        auto *again = app.find(QStringLiteral("listingDetails"))->findChild<Button *>(QStringLiteral("reportButton"));
        QCOMPARE(again->text(), QStringLiteral("گزارش شد"));
        QVERIFY(!again->isEnabled());
    }

    // Cancel sends nothing; the removal sends one DELETE without a body, then the family's list
    // and the market are asked again.
    void aListingIsRemovedOnlyWhenConfirmed()
    {
        AppWindow app(communityWindow());
        // The removal is answered with an empty body, which the page has to take as success.
        app.serve("DELETE", "/market/11", "");
        app.show();
        app.go(QStringLiteral("/market"));
        app.settle();
        // Taken after settling, so the requests of the first visit are all in it. The last check
        // only asks for more than this, whatever the number was.
        const int marketAsked = app.count("GET", "/market");
        // Pushed on top of the market rather than replacing it, so Escape at the end returns to
        // the market.
        app.push(QStringLiteral("/market/mine"));
        AppWindow::click(app.find<QAbstractButton>(QStringLiteral("removeListing")));
        AppWindow::click(app.find<QAbstractButton>(QStringLiteral("cancel")));
        app.settle();
        // The settle before this gives a request sent by mistake time to be recorded; without it a
        // zero would prove little.
        QCOMPARE(app.count("DELETE", "/market/11"), 0);

        AppWindow::click(app.find<QAbstractButton>(QStringLiteral("removeListing")));
        auto *confirm = app.find<QAbstractButton>(QStringLiteral("confirm"));
        QCOMPARE(confirm->text(), QStringLiteral("حذف"));
        AppWindow::click(confirm);
        // A double press on purpose: the second click must not send another DELETE, as the exact
        // count below checks.
        AppWindow::click(confirm);
        QTRY_COMPARE(app.snack(), QStringLiteral("آگهی حذف شد."));
        QCOMPARE(app.count("DELETE", "/market/11"), 1);
        QVERIFY(app.requests("DELETE", "/market/11").first().body.isEmpty());
        // One request from opening the list and one after the removal.
        QTRY_COMPARE(app.count("GET", "/me/listings"), 2);
        app.pressOnPage(Qt::Key_Escape);
        QTRY_VERIFY(app.count("GET", "/market") > marketAsked);
    }

    // A listing already gone: the service's sentence, and the list stays as it was.
    void aListingAlreadyGoneSaysSo()
    {
        AppWindow app(communityWindow());
        app.serve("DELETE", "/market/11", R"({"detail": "این آگهی پیدا نشد."})", 404);
        app.show();
        app.go(QStringLiteral("/market/mine"));
        AppWindow::click(app.find<QAbstractButton>(QStringLiteral("removeListing")));
        AppWindow::click(app.find<QAbstractButton>(QStringLiteral("confirm")));
        QTRY_COMPARE(app.snack(), QStringLiteral("این آگهی پیدا نشد."));
        app.settle();
        // Still only the request from opening the page: a failed removal does not ask for the list
        // again. Settling first lets a late request show up in the count.
        QCOMPARE(app.count("GET", "/me/listings"), 1);
        // The button must come back after the failure, so that the family can try again.
        QVERIFY(app.find<QAbstractButton>(QStringLiteral("removeListing"))->isEnabled());
    }
};

} // namespace nestara::test

// The tests click real widgets, so they need the application object this macro creates before
// running the slots.
QTEST_MAIN(nestara::test::OwnPostsTest)
#include "test_own_posts.moc"
