// The learn page as the router shows it, over the fake service: the first tab from the route,
// switching tabs by click, keys and swipe (each section asked for once), and where the article
// and counselling cards lead.

#include "app/features/content/learn/article_page.h"
#include "app/features/content/learn/learn_page.h"
#include "app/shared/widgets/async_view.h"
#include "tests/support/app_window.h"

#include "platform/widgets/list_tile.h"
#include "platform/widgets/tab_view.h"
#include "platform/widgets/text.h"

#include <QAccessible>
#include <QWheelEvent>

using namespace platform::widgets;

namespace nestara::test {

namespace {

// One article served for whichever section is asked: the finance row below lists it although its
// own section says marriage. Its read_minutes of 7 comes back on screen as "۷ دقیقه مطالعه", both
// on the card and on the article page.
const QByteArray kArticles = R"([{"id": 1, "section": "marriage", "stage": null, "title": "گفت‌وگوی آرام",
    "summary": "چند گام ساده", "body": "متن مقاله", "read_minutes": 7}])";

// The query strings sent to /articles, in the order they were sent, such as "section=fathers". The
// size therefore counts the requests and last() is the newest one.
QStringList sectionsAsked(const AppWindow &app) { return app.queries(QStringLiteral("/articles")); }

// Returns the first tile with exactly this title that is on show. Visibility and a height above
// zero are both asked for, so a card on a hidden tab or one not yet laid out does not count. Null
// means no such card at this moment, which lets callers poll with QTRY_VERIFY.
ListTile *cardTitled(QWidget *root, const QString &title)
{
    for (ListTile *tile : root->findChildren<ListTile *>())
        if (tile->isVisible() && tile->height() > 0 && tile->titleText()->text() == title)
            return tile;
    return nullptr;
}

} // namespace

class LearnPageTest : public QObject {
    Q_OBJECT

private slots:
    // Tab 0 is marriage, 1 fathers and 2 finance. Finance is the one without a counselling card,
    // and a section the page does not know falls back to the first tab and asks for marriage, not
    // for the unknown name.
    void firstTabFromTheRoute_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("counselling");
        QTest::newRow("no query") << "/learn" << 0 << "section=marriage" << true;
        QTest::newRow("fathers") << "/learn?section=fathers" << 1 << "section=fathers" << true;
        QTest::newRow("finance") << "/learn?section=finance" << 2 << "section=finance" << false;
        QTest::newRow("unknown section") << "/learn?section=health" << 0 << "section=marriage" << true;
    }

    void firstTabFromTheRoute()
    {
        QFETCH(QString, location);
        QFETCH(int, tab);
        QFETCH(QString, query);
        QFETCH(bool, counselling);
        AppWindow app;
        // Set before the page opens, because opening it sends the first request.
        app.service.route("GET", "/articles", ScriptedReply::json(200, "[]"));
        auto *page = app.open<LearnPage>(location);
        QVERIFY(page);
        QCOMPARE(titleOf(page), QStringLiteral("آموزش و مشاوره"));
        // The bar and the pages each hold an index, so both are checked: a route that moved only
        // one of them would leave the wrong section under the selected tab.
        QCOMPARE(page->tabs()->bar()->currentIndex(), tab);
        QCOMPARE(page->tabs()->pages()->currentIndex(), tab);
        QTRY_COMPARE(sectionsAsked(app), QStringList{query});
        // No articles: the description, and the counselling card where the section has it.
        QTRY_VERIFY(page->findChild<Text *>("section_description") != nullptr);
        // Two of the checks that follow are about absence, so pending work is let through first;
        // otherwise a late card or request would slip past them.
        app.settle();
        QCOMPARE(cardTitled(page, QStringLiteral("مراکز مشاوره معتبر")) != nullptr, counselling);
        QCOMPARE(sectionsAsked(app).size(), 1); // the other tabs wait until shown
    }

    void sectionListsItsArticlesThenCounselling_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("articles");
        QTest::addColumn<bool>("counselling");
        QTest::newRow("marriage") << "marriage" << kArticles << 1 << true;
        QTest::newRow("fathers without articles") << "fathers" << QByteArray("[]") << 0 << true;
        QTest::newRow("finance") << "finance" << kArticles << 1 << false;
    }

    // Counts the tiles of one section: marriage gives 1 article + 1 counselling card = 2, fathers
    // 0 + 1 = 1, finance 1 + 0 = 1.
    void sectionListsItsArticlesThenCounselling()
    {
        QFETCH(QString, section);
        QFETCH(QByteArray, reply);
        QFETCH(int, articles);
        QFETCH(bool, counselling);
        AppWindow app({.replies = {{{"GET", "/articles"}, reply}}});
        auto *page = app.open<LearnPage>(QStringLiteral("/learn?section=") + section);
        // The list is named after its section, article_list_fathers for instance, so the search
        // lands on the tab under test.
        auto *list = page->findChild<AsyncViewBase *>(QStringLiteral("article_list_") + section);
        // An empty reply also ends in Data, as the fathers row shows: the section still has its
        // description and counselling card to offer.
        QTRY_COMPARE(list->shown(), AsyncViewBase::Shown::Data);
        const auto tiles = list->findChildren<ListTile *>();
        QCOMPARE(tiles.size(), articles + (counselling ? 1 : 0));
        if (articles) {
            // The subtitle is the summary and the reading time on two lines, with the number in
            // Persian digits.
            QCOMPARE(tiles[0]->subtitleText()->text(), QStringLiteral("چند گام ساده\n۷ دقیقه مطالعه"));
            QCOMPARE(tiles[0]->objectName(), QStringLiteral("articleCard"));
        }
        auto *card = list->findChild<ListTile *>(QStringLiteral("counselling"));
        QCOMPARE(card != nullptr, counselling);
        if (card)
            QCOMPARE(tiles.last(), card); // always the last card
    }

    void tabsSwitchByClickKeysAndSwipe()
    {
        AppWindow app;
        app.service.route("GET", "/articles", ScriptedReply::json(200, "[]"));
        auto *page = app.open<LearnPage>(QStringLiteral("/learn"));
        TabBar *bar = page->tabs()->bar();
        QCOMPARE(QAccessible::queryAccessibleInterface(bar->tab(1))->text(QAccessible::Name), QStringLiteral("ویژه پدرها"));

        QTest::mouseClick(bar->tab(2), Qt::LeftButton);
        QCOMPARE(page->tabs()->pages()->currentIndex(), 2);
        // Going from tab 0 straight to tab 2 must not load the fathers tab passed over, hence the
        // comparison of the whole list.
        QTRY_COMPARE(sectionsAsked(app), (QStringList{"section=marriage", "section=finance"}));

        // Right to left, the right arrow goes back one tab.
        bar->tab(2)->setFocus();
        // The focus is on tab 2 while the key goes to the bar, which moves the selection from 2 to
        // 1. Fathers is shown for the first time here, so it brings the third request.
        QTest::keyClick(bar, Qt::Key_Right);
        QCOMPARE(page->tabs()->pages()->currentIndex(), 1);
        QTRY_COMPARE(sectionsAsked(app).size(), 3);
        QCOMPARE(sectionsAsked(app).last(), QStringLiteral("section=fathers"));

        // A horizontal swipe of the touch pad moves back to the first section, already loaded.
        SwipePages *pages = page->tabs()->pages();
        const QPointF at(pages->width() / 2.0, pages->height() / 2.0);
        // The pixel delta is empty and the angle delta is one wheel step of 120 sideways, so the
        // pages have to act on the angle. In this right-to-left layout the negative x leads from
        // tab 1 to tab 0.
        QWheelEvent swipe(at, pages->mapToGlobal(at), {}, QPoint(-120, 0), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(pages, &swipe);
        // Checked without waiting, since sendEvent returns after the pages have handled the event.
        QCOMPARE(pages->currentIndex(), 0);
        QCOMPARE(bar->currentIndex(), 0);
        app.settle();
        // Still three requests after settling: returning to marriage uses what was loaded at the
        // start.
        QCOMPARE(sectionsAsked(app).size(), 3);
    }

    // The section shown is the one scrolling region Tab meets, named as its tab.
    void theShownSectionIsANamedRegion()
    {
        AppWindow app;
        app.service.route("GET", "/articles", ScriptedReply::json(200, "[]"));
        auto *page = app.open<LearnPage>(QStringLiteral("/learn?section=fathers"));
        // Waits for the section's content before the regions are collected.
        QTRY_VERIFY(page->findChild<Text *>("section_description") != nullptr);
        // The whole list is compared, so a region of another tab or one without a name would fail
        // here.
        QCOMPARE(tabbableScrollRegions(page), QStringList{QStringLiteral("ویژه پدرها")});
    }

    void articleCardOpensTheArticle()
    {
        AppWindow app;
        app.service.route("GET", "/articles", ScriptedReply::json(200, kArticles));
        // Home is put underneath and the learn page pushed over it, as a user coming from home
        // would have it.
        app.go(QStringLiteral("/home"));
        app.push(QStringLiteral("/learn"));
        QTRY_VERIFY(app.pageAs<LearnPage>());
        ListTile *card = nullptr;
        // The card appears only after the reply, so the search is repeated until it finds one. The
        // inner parentheses keep the assignment a single condition inside the macro.
        QTRY_VERIFY((card = cardTitled(app.pageAs<LearnPage>(), QStringLiteral("گفت‌وگوی آرام"))));
        QCOMPARE(card->subtitleText()->text(), QStringLiteral("چند گام ساده\n۷ دقیقه مطالعه"));
        QTest::mouseClick(card, Qt::LeftButton);
        QTRY_VERIFY(app.pageAs<ArticlePage>());
        QCOMPARE(app.pageAs<ArticlePage>()->findChild<Text *>("readingTime")->text(), QStringLiteral("۷ دقیقه مطالعه"));
        QCOMPARE(app.pageAs<ArticlePage>()->findChild<Text *>("articleBody")->text(), QStringLiteral("متن مقاله"));
        app.pageAs<ArticlePage>()->topBar()->backButton()->click();
        // The back button must uncover the learn page itself, not the home page below it.
        QTRY_VERIFY(app.pageAs<LearnPage>());
        QCOMPARE(app.location(), QStringLiteral("/learn"));
    }

    void counsellingCardLeavesNoLearnPageBehind()
    {
        AppWindow app;
        app.service.route("GET", "/articles", ScriptedReply::json(200, kArticles));
        app.go(QStringLiteral("/home"));
        app.push(QStringLiteral("/learn?section=fathers"));
        QTRY_VERIFY(app.pageAs<LearnPage>());
        ListTile *card = nullptr;
        QTRY_VERIFY((card = cardTitled(app.pageAs<LearnPage>(), QStringLiteral("مراکز مشاوره معتبر"))));
        QCOMPARE(card->subtitleText()->text(), QStringLiteral("مشاوران تأییدشده شهر شما روی نقشه"));
        card->setFocus();
        // The card also has to work by keyboard, so it is opened with Return on the focused tile
        // and not with a click.
        QTest::keyClick(card, Qt::Key_Return);
        QTRY_COMPARE(app.location(), QStringLiteral("/services?category=counseling"));
        // Polled on its own, so the page may change a moment after the location does.
        QTRY_VERIFY(!qobject_cast<LearnPage *>(app.page()));
        // Home and learn were both on the stack before the card was used. A pop() that returns
        // false shows that neither is left, so the card replaces the stack and does not push onto
        // it.
        QVERIFY(!app.router().pop()); // nothing to go back to
    }

    void failedSectionRetriesOnlyItself()
    {
        AppWindow app;
        app.service.route("GET", "/articles", ScriptedReply::json(500, R"({"detail": "سرور در دسترس نیست"})"));
        auto *page = app.open<LearnPage>(QStringLiteral("/learn?section=finance"));
        auto *view = page->findChild<AsyncViewBase *>("article_list_finance");
        QTRY_COMPARE(view->shown(), AsyncViewBase::Shown::Error);
        QCOMPARE(view->findChild<Text *>("async_error_message")->text(), QStringLiteral("سرور در دسترس نیست"));
        // The route is exchanged before the retry is pressed, or the second request would meet the
        // 500 again.
        app.service.route("GET", "/articles", ScriptedReply::json(200, kArticles));
        view->findChild<QAbstractButton *>("async_retry")->click();
        QTRY_COMPARE(view->shown(), AsyncViewBase::Shown::Data);
        // The first attempt and its retry, both for finance: a retry that reloaded the other
        // sections would add their queries here.
        QCOMPARE(sectionsAsked(app), (QStringList{"section=finance", "section=finance"}));
    }
};

} // namespace nestara::test

// The test class has Q_OBJECT and is declared in a .cpp, so the code moc generates for it is
// included right after.
QTEST_MAIN(nestara::test::LearnPageTest)
#include "test_learn_page.moc"
