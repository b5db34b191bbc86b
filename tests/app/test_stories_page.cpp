// The stories screens inside the application over the fake service: the topic from the route, the
// like flow, the floating button, and the story form's wire, thanks and failures.

#include "app/features/content/stories/stories_page.h"
#include "app/features/content/stories/story_form.h"
#include "app/features/content/stories/story_new_page.h"
#include "app/shared/widgets/story_card.h"
#include "tests/app/community_fixtures.h"
#include "tests/support/app_window.h"

#include "platform/widgets/button.h"
#include "platform/widgets/chip.h"
#include "platform/widgets/dropdown.h"
#include "platform/widgets/list_tile.h"
#include "platform/widgets/text_field.h"
#include "platform/widgets/top_bar.h"

#include <QAccessible>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace platform::widgets;

namespace nestara::test {

namespace {

// Compared whole with the snack after a sent story, so any change to the wording must be made here
// too.
const QString kThanks = QStringLiteral("ممنون! تجربه شما پس از بررسی منتشر می‌شود.");

// The story list opened, and the form pushed over it.
StoryNewPage *openForm(AppWindow &screen)
{
    // The list gets an empty reply, so it costs one GET and shows no cards. Callers script the
    // POST themselves before calling this, and count that one GET when they check that nothing was
    // reloaded.
    screen.service.route("GET", "/stories", ScriptedReply::json(200, "[]"));
    screen.go(QStringLiteral("/stories"));
    // The form is reached through the list's own button, not by its route, so there is a list
    // underneath to go back to.
    QTest::mouseClick(screen.pageAs<StoriesPage>()->findChild<ExtendedFab *>("writeStory"), Qt::LeftButton);
    return screen.pageAs<StoryNewPage>();
}

// Twelve stories, ids 1 to 12, the tenth with `likes`.
QByteArray twelveStories(int likes)
{
    // The first arg() replaces every %1 and the second replaces %2. For id 10 and likes 3 this
    // gives the title "تجربه 10" and "likes": 3, while the other eleven stories get 0.
    QStringList stories;
    for (int id = 1; id <= 12; ++id)
        stories << QStringLiteral(R"({"id": %1, "author_alias": "خانواده %1", "topic": "housing", "title": "تجربه %1",
            "body": "متن", "children_count": 1, "likes": %2})")
                       .arg(id)
                       .arg(id == 10 ? likes : 0);
    return (u'[' + stories.join(u',') + u']').toUtf8();
}

// Climbs the parents and returns the nearest enclosing scroll area, which for a card is the story
// list. The result is null when no ancestor is one.
QScrollArea *listAround(QWidget *card)
{
    for (QWidget *parent = card->parentWidget(); parent; parent = parent->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(parent))
            return area;
    return nullptr;
}

// Matches the header title exactly and returns null while no such card exists, which lets a caller
// poll with it until the list has loaded. Titles are expected to be unique, as the first match
// wins.
StoryCard *cardTitled(const QWidget *page, const QString &title)
{
    for (StoryCard *card : page->findChildren<StoryCard *>())
        if (card->tile()->header()->titleText()->text() == title)
            return card;
    return nullptr;
}

} // namespace

class StoriesPageTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the route, the raw query it must lead to, and the object name of the chip
    // that must be checked. Without a topic the query is empty and the "all" chip is selected.
    void topicComesFromTheRoute_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("selected");
        QTest::newRow("housing") << "/stories?topic=housing" << "topic=housing" << "topic_housing";
        QTest::newRow("no topic") << "/stories" << "" << "topic_all";
    }

    void topicComesFromTheRoute()
    {
        QFETCH(QString, location);
        QFETCH(QString, query);
        QFETCH(QString, selected);
        AppWindow screen(communityWindow());
        screen.service.route("GET", "/stories", ScriptedReply::json(200, "[]"));
        screen.go(location);
        auto *page = screen.pageAs<StoriesPage>();
        QVERIFY(page);
        QCOMPARE(page->topBar()->title(), QStringLiteral("یک خانواده، یک تجربه"));
        // For the row without a topic this expects a list holding one empty string, that is one
        // request with no query, and not an empty list. A second request at start would fail here
        // too.
        QTRY_COMPARE(screen.queries("/stories"), QStringList{query});
        QVERIFY(page->findChild<Chip *>(selected)->isChecked());
        QTRY_VERIFY(showsText(page, QStringLiteral("هنوز تجربه‌ای در این موضوع ثبت نشده است.")));
        // Another topic is requested; coming back to a loaded one shows it from the cache.
        QTest::mouseClick(page->findChild<Chip *>("topic_economy"), Qt::LeftButton);
        QTRY_COMPARE(screen.queries("/stories").size(), 2);
        QCOMPARE(screen.queries("/stories").last(), QStringLiteral("topic=economy"));
        QTest::mouseClick(page->findChild<Chip *>(selected), Qt::LeftButton);
        // A request that should not happen cannot be polled for, so the screen is settled first
        // and the count is read afterwards. It must still be 2: the first topic and economy.
        screen.settle();
        QCOMPARE(screen.queries("/stories").size(), 2);
    }

    // Tab goes along the topic chips, not through their strip, and meets the story list by its name.
    void theKeyboardMeetsTheChipsAndANamedList()
    {
        AppWindow screen(communityWindow());
        screen.service.route("GET", "/stories", ScriptedReply::json(200, storyListReply(4)));
        screen.go(QStringLiteral("/stories"));
        auto *page = screen.pageAs<StoriesPage>();
        // The list's region can be judged only once a card has arrived, as the reply comes
        // asynchronously.
        QTRY_VERIFY(page->findChild<StoryCard *>());
        // Equality with a one-item list covers both halves: the chip strip must not appear as a
        // tab stop of its own, and the story list must appear under its accessible name.
        QCOMPARE(tabbableScrollRegions(page), QStringList{QStringLiteral("فهرست تجربه‌ها")});
    }

    // Two quick presses send one like; the count shown is the one the service sends back.
    void likeSendsOneAndShowsTheServicesCount()
    {
        AppWindow screen(communityWindow());
        screen.service.route("GET", "/stories", ScriptedReply::json(200, storyListReply(4)));
        // The 150 ms delay keeps the first like pending while the second press arrives; with an
        // immediate reply the two presses might not overlap.
        screen.service.route("POST", "/stories/42/like", ScriptedReply::delayed(150, 200, R"({"id": 42, "likes": 5})"));
        screen.go(QStringLiteral("/stories?topic=housing"));
        QTRY_VERIFY(screen.pageAs<StoriesPage>()->findChild<StoryCard *>());
        auto *card = screen.pageAs<StoriesPage>()->findChild<StoryCard *>();
        // The card is opened before its like button is read and pressed.
        openCard(card);
        Button *like = card->likeButton();
        QCOMPARE(like->text(), QStringLiteral("مفید بود (۴)"));
        // The list's reply is swapped after the first load and before the press, so the reload
        // that follows the like gets 5 where the first load got 4.
        screen.service.route("GET", "/stories", ScriptedReply::json(200, storyListReply(5)));
        QTest::mouseClick(like, Qt::LeftButton);
        // The second press uses the keyboard, so the guard against double likes must hold for both
        // ways of pressing the button.
        QTest::keyClick(like, Qt::Key_Space);
        // Two list requests are expected, the first load and the reload. The reload must keep the
        // topic of the route, and by the time it is seen the number of likes sent can be counted.
        QTRY_COMPARE(screen.queries("/stories").size(), 2);
        QCOMPARE(screen.queries("/stories").last(), QStringLiteral("topic=housing"));
        QCOMPARE(screen.requests("POST", "/stories/42/like").size(), 1);
        QVERIFY(screen.requests("POST", "/stories/42/like").first().body.isEmpty());
        // The card is looked up again on every poll, so this check does not rely on the old widget
        // surviving the reload or on a card being present at every moment.
        QTRY_VERIFY(screen.pageAs<StoriesPage>()->findChild<StoryCard *>() &&
                    screen.pageAs<StoriesPage>()->findChild<StoryCard *>()->likeButton()->text() ==
                        QStringLiteral("مفید بود (۵)"));
    }

    // The reload after a like keeps the reader where they were: the same card open, at the same
    // place in the list, with the new count.
    void aLikeKeepsTheReadersPlace()
    {
        AppWindow screen(communityWindow());
        // Twelve stories make the list long enough to scroll, and the tenth lies far enough down
        // for its position to mean something.
        screen.service.route("GET", "/stories", ScriptedReply::json(200, twelveStories(3)));
        screen.service.route("POST", "/stories/10/like", ScriptedReply::json(200, R"({"id": 10, "likes": 4})"));
        screen.go(QStringLiteral("/stories"));
        QTRY_VERIFY(screen.pageAs<StoriesPage>() && cardTitled(screen.pageAs<StoriesPage>(), QStringLiteral("تجربه 10")));
        auto *page = screen.pageAs<StoriesPage>();
        StoryCard *card = cardTitled(page, QStringLiteral("تجربه 10"));
        openCard(card);
        QScrollArea *list = listAround(card);
        // Scrolls until the like button is in view, which gives the list the position that the
        // reload must preserve.
        list->ensureWidgetVisible(card->likeButton());
        const int position = list->verticalScrollBar()->value();
        // With a position of 0 the last check would also pass for a list that jumped back to its
        // top.
        QVERIFY(position > 0);

        screen.service.route("GET", "/stories", ScriptedReply::json(200, twelveStories(4)));
        QTest::mouseClick(card->likeButton(), Qt::LeftButton);
        // The same card, updated in place.
        QTRY_COMPARE(card->likeButton()->text(), QStringLiteral("مفید بود (۴)"));
        // Pointer equality shows that the reload updated the existing widget. A rebuilt card with
        // the same title would fail here, and its open state would have to be restored separately.
        QCOMPARE(cardTitled(page, QStringLiteral("تجربه 10")), card);
        // The first load plus one reload. This confirms that the position below is compared after
        // a real reload and not before one.
        QCOMPARE(screen.queries("/stories").size(), 2);
        QVERIFY(card->tile()->isExpanded());
        QCOMPARE(list->verticalScrollBar()->value(), position);
    }

    void aFailedLikeShowsNothingAndReloadsNothing()
    {
        AppWindow screen(communityWindow());
        screen.service.route("GET", "/stories", ScriptedReply::json(200, storyListReply(4)));
        // The error carries a detail text, so the empty snack checked at the end means the failure
        // was kept silent, not that there was nothing to show.
        screen.service.route("POST", "/stories/42/like", ScriptedReply::json(500, R"({"detail": "خطا"})"));
        screen.go(QStringLiteral("/stories"));
        QTRY_VERIFY(screen.pageAs<StoriesPage>()->findChild<StoryCard *>());
        auto *card = screen.pageAs<StoriesPage>()->findChild<StoryCard *>();
        openCard(card);
        QTest::mouseClick(card->likeButton(), Qt::LeftButton);
        QTRY_COMPARE(screen.requests("POST", "/stories/42/like").size(), 1);
        // The request has been recorded, but its failure may still be under way. Settling first
        // gives a wrong reload or message the chance to show up before the two checks.
        screen.settle();
        QCOMPARE(screen.queries("/stories").size(), 1);
        QCOMPARE(screen.snack(), QString());
    }

    // By keyboard alone: Space on the named floating button, Escape back.
    void theFloatingButtonOpensTheFormAndBackDoesNotReload()
    {
        AppWindow screen(communityWindow());
        screen.service.route("GET", "/stories", ScriptedReply::json(200, "[]"));
        screen.go(QStringLiteral("/stories"));
        auto *fab = screen.pageAs<StoriesPage>()->findChild<ExtendedFab *>("writeStory");
        // The name is read through the accessibility interface, as a screen reader would get it,
        // and not from the button's own text.
        QCOMPARE(QAccessible::queryAccessibleInterface(fab)->text(QAccessible::Name), QStringLiteral("تجربه من"));
        // setFocus() below does not by itself prove that Tab can reach the button, so the policy
        // is checked separately.
        QVERIFY(fab->focusPolicy() & Qt::TabFocus);
        fab->setFocus();
        QTest::keyClick(fab, Qt::Key_Space);
        auto *form = screen.pageAs<StoryNewPage>();
        QVERIFY(form);
        QCOMPARE(screen.location(), QStringLiteral("/stories/new"));
        QCOMPARE(form->topBar()->title(), QStringLiteral("تجربه خانواده ما"));
        // Waits for the list's first load to be recorded before going back. Otherwise a late first
        // request could be mistaken for a reload, or hide one.
        QTRY_COMPARE(screen.queries("/stories").size(), 1);
        QTest::keyClick(form, Qt::Key_Escape);
        QTRY_COMPARE(screen.location(), QStringLiteral("/stories"));
        screen.settle();
        QCOMPARE(screen.queries("/stories").size(), 1);
    }

    // The number of Down presses picks the topic: 0 stays on economy and 3 reaches housing. The
    // last column is the exact body expected on the wire.
    void sentStory_data()
    {
        QTest::addColumn<QString>("alias");
        QTest::addColumn<int>("topicsDown");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("all empty") << "" << 0 << "" << ""
                                   << QByteArray(R"({"author_alias":"","topic":"economy","title":"","body":""})");
        // In the typed body \n is a real line break; in the raw string it is a backslash and an n,
        // the JSON escape for that break. The outer breaks and spaces are trimmed and the inner
        // one is kept.
        QTest::newRow("trimmed, housing")
            << " خانواده الف  " << 3 << "\tاجاره " << "\n خط اول\nخط دوم \n"
            << QStringLiteral(R"({"author_alias":"خانواده الف","topic":"housing","title":"اجاره","body":"خط اول\nخط دوم"})")
                   .toUtf8();
    }

    // Pressed, then Enter twice while the first request runs: one story, the thanks, back to the
    // list, which is not reloaded.
    void sentStory()
    {
        QFETCH(QString, alias);
        QFETCH(int, topicsDown);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(QByteArray, sent);
        AppWindow screen(communityWindow());
        // The delay holds the story in flight long enough to check the sending state and to press
        // Return twice more.
        screen.service.route("POST", "/stories", ScriptedReply::delayed(150, 201, R"({"id": 9})"));
        StoryNewPage *page = openForm(screen);
        StoryForm *form = page->form();
        form->aliasField()->setText(alias);
        form->titleField()->setText(title);
        form->bodyField()->setText(body);
        for (int i = 0; i < topicsDown; ++i)
            QTest::keyClick(form->topics(), Qt::Key_Down);
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        // Checked without polling: the page must be sending, and the button disabled, as soon as
        // the click has been handled.
        QVERIFY(page->isSending());
        QVERIFY(!form->submitButton()->isEnabled());
        // Return in a field asks for submission without going through the button, so disabling the
        // button alone would not be enough to stop a second story.
        QTest::keyClick(form->titleField()->editor(), Qt::Key_Return);
        QTest::keyClick(form->aliasField()->editor(), Qt::Key_Return);
        // Going back takes the form off the screen, so from here on the checks ask the screen and
        // the service and no longer use the page or form pointers.
        QTRY_COMPARE(screen.location(), QStringLiteral("/stories"));
        QCOMPARE(screen.requests("POST", "/stories").size(), 1);
        QCOMPARE(screen.requests("POST", "/stories").first().body, sent);
        QCOMPARE(screen.snack(), kThanks);
        // The one GET is the load made by openForm(); going back to the list adds none.
        QCOMPARE(screen.queries("/stories").size(), 1);
    }

    void aFailedStoryKeepsTheForm()
    {
        AppWindow screen(communityWindow());
        // The service's own detail text is what the snack must show.
        screen.service.route("POST", "/stories", ScriptedReply::json(422, R"({"detail": "عنوان خیلی طولانی است"})"));
        StoryNewPage *page = openForm(screen);
        page->form()->titleField()->setText(QStringLiteral("اجاره"));
        QTest::keyClick(page->form()->titleField()->editor(), Qt::Key_Return);
        QTRY_COMPARE(screen.snack(), QStringLiteral("عنوان خیلی طولانی است"));
        // After a failure the form stays on top with its text, and the button is enabled again, so
        // the story can be sent once more without retyping.
        QCOMPARE(screen.location(), QStringLiteral("/stories/new"));
        QCOMPARE(page->form()->titleField()->text(), QStringLiteral("اجاره"));
        QVERIFY(page->form()->submitButton()->isEnabled());
    }
};

} // namespace nestara::test

QTEST_MAIN(nestara::test::StoriesPageTest)
#include "test_stories_page.moc"
