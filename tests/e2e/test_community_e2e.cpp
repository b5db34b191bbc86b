// A family's walk through the community content against the real reference service: the journey
// and its checklist, an article, a like, a story that a moderator approves, a listing at the top
// of the market and the club's offers locked by the number of children.

#include "app/app.h"
#include "app/core/page/page.h"
#include "app/core/router/app_router.h"
#include "app/core/utils/format.h"
#include "app/features/content/club/club_cards.h"
#include "app/features/content/club/club_data.h"
#include "app/features/content/common/content_tiles.h"
#include "app/features/content/journey/journey_cards.h"
#include "app/features/content/journey/journey_data.h"
#include "app/features/content/learn/article_card.h"
#include "app/features/content/learn/learn_data.h"
#include "app/features/content/market/market_card.h"
#include "app/features/content/market/market_data.h"
#include "app/features/content/market/market_form.h"
#include "app/features/content/stories/stories_data.h"
#include "app/features/content/stories/story_form.h"
#include "app/shared/widgets/story_card.h"
#include "tests/app/community_fixtures.h"
#include "tests/server/server_harness.h"
#include "tests/server/story_review_tool.h"
#include "tests/support/await.h"
#include "tests/support/test_helpers.h"

#include "platform/widgets/button.h"
#include "platform/widgets/dropdown.h"
#include "platform/widgets/keyed_list_view.h"
#include "platform/widgets/list_tile.h"
#include "platform/widgets/text.h"
#include "platform/widgets/text_field.h"
#include "platform/widgets/top_bar.h"

#include <QRegularExpression>
#include <QTest>

using namespace platform::widgets;

namespace nestara::test {

namespace {

// The family's profile, the market query and the club offers all use this city, so what one step
// stores under it the next can find.
constexpr int kCityId = 1;
// Milliseconds allowed for steps that wait on the service. The plain QTRY_COMPARE calls, which
// wait only for a page to open, keep Qt's shorter default.
constexpr int kWait = 10000;

// Returns a copy, so the result stays valid although callers pass a temporary list straight from
// await. No match gives nullopt, which tests use to show that a story is absent.
std::optional<Story> storyTitled(const std::vector<Story> &stories, const QString &title)
{
    for (const Story &story : stories)
        if (story.title() == title)
            return story;
    return std::nullopt;
}

// The text expected on a like button, compared with it character by character: 12 likes end in
// (۱۲), in Persian digits.
QString likesLabel(std::int64_t likes)
{
    return QStringLiteral("مفید بود (") + toPersianDigits(likes) + QLatin1Char(')');
}

// The application in a window over `context`, signed in as its family.
struct CommunityWindow {
    // The window is owned here, but the container is only borrowed from the TestContext, which
    // must outlive this object.
    std::unique_ptr<NestaraApp> root;
    platform::state::Container &container;

    explicit CommunityWindow(TestContext &context) : root(std::make_unique<NestaraApp>(context.container())), container(context.container())
    {
        root->resize(1100, 800);
        root->show();
    }

    platform::router::Router &router() { return *container.read(routerProvider); }
    void open(const QString &location) { router().go(location); }
    QString location() { return router().currentLocation(); }
    // Looked up anew on each call because navigation changes the current page. The cast gives null
    // if that page is not a Page.
    Page *page() { return qobject_cast<Page *>(router().currentPage()); }

    // Looks only at the cards present now, so it is false while the list is still loading and is
    // meant to be polled.
    bool showsStory(const QString &title)
    {
        for (const auto *card : page()->findChildren<StoryCard *>())
            if (card->tile()->header()->titleText()->text() == title)
                return true;
        return false;
    }

    // A missing list, an empty one or a first row without a tile gives an empty string, so a
    // polling caller simply tries again.
    QString firstListingTitle()
    {
        auto *list = page()->findChild<platform::widgets::KeyedListView *>(QStringLiteral("marketList"));
        auto *first = list && list->count() ? list->rowAt(0)->findChild<platform::widgets::ListTile *>() : nullptr;
        return first ? first->titleText()->text() : QString();
    }
};

} // namespace

// One server and one family serve all the tests, which Qt Test runs in the order declared. Likes,
// stories and listings stay on the server between tests, so expectations are relative to what is
// found or use titles of their own.
class CommunityEndToEndTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests; a failure here keeps them from running. The order matters: the
    // port exists only after the start, and the token only after the login.
    void initTestCase()
    {
        QVERIFY2(_server.start(), qPrintable(_server.lastError()));
        ApiSession family(_server.port());
        QVERIFY(family.login("09125556677").contains("access_token"));
        // clubOffersLockByChildren relies on the one child stored here.
        QCOMPARE(family.put("/me/family", sampleProfile(kCityId)).status, 200); // one child
        _context = std::make_unique<TestContext>(TestContext::Options{
            _server.baseUrl(),
            QString::fromStdString(*family.token()), std::nullopt, {}, {}});
        // Taken from the container that the windows over _context use, so direct reads are made as
        // the same signed-in family.
        _content = _context->container().read(contentRepositoryProvider);
        _baseUrl = _server.baseUrl();
        _token = QString::fromStdString(*family.token());
    }

    void journeyAndItsStages()
    {
        const Journey journey = await(_content->journey());
        QVERIFY(!journey.stages().empty());
        // The key comes from the journey just read, so the test does not depend on particular
        // stage names.
        const JourneyStage stage = await(_content->journeyStage(journey.stages().front().key()));
        QVERIFY(!stage.checklist().empty());
    }

    void learnArticles()
    {
        const std::vector<Article> articles = await(_content->articles(QStringLiteral("marriage")));
        QVERIFY(!articles.empty());
        QVERIFY(articles.front().readMinutes() > 0);
    }

    // Through the stories screen: the count rises by one, and a second like of the family does
    // not count.
    void aFamilyLikesAStoryOnce()
    {
        CommunityWindow app(*_context);
        app.open(QStringLiteral("/stories"));
        QTRY_VERIFY_WITH_TIMEOUT(app.page()->findChild<StoryCard *>(), kWait);
        // The expected count is read from the service's first story, which must be the one shown
        // by the first card findChild returns.
        const Story first = await(_content->stories(std::nullopt)).front();
        auto *card = app.page()->findChild<StoryCard *>();
        openCard(card);
        QCOMPARE(card->likeButton()->text(), likesLabel(first.likes()));
        QTest::mouseClick(card->likeButton(), Qt::LeftButton);
        // The card is looked up on every poll, with a null check, because the list may be
        // rebuilding while it reloads.
        QTRY_VERIFY_WITH_TIMEOUT(app.page()->findChild<StoryCard *>() &&
                                     app.page()->findChild<StoryCard *>()->likeButton()->text() == likesLabel(first.likes() + 1),
                                 kWait);
        // The second like succeeds too (the list reloads, the card stays) but leaves the count.
        StoryCard *liked = app.page()->findChild<StoryCard *>();
        // The reload must keep the same card object; the rest of the test goes on using this
        // pointer.
        QCOMPARE(liked, card);
        QTest::mouseClick(liked->likeButton(), Qt::LeftButton);
        // Checked straight after the click: without it, the wait for the button to stop being busy
        // would pass at once even if no request had begun.
        QVERIFY(liked->likeButton()->isBusy());
        QTRY_VERIFY_WITH_TIMEOUT(!liked->likeButton()->isBusy(), kWait);
        // The reload that follows has come.
        QTRY_VERIFY_WITH_TIMEOUT(!app.container.read(storiesProvider(std::nullopt)).isLoading(), kWait);
        // Meaningful only after both waits. With 12 likes at first, the label reads 13 after the
        // first like and must still read 13 here.
        QCOMPARE(liked->likeButton()->text(), likesLabel(first.likes() + 1));
        // Asks the service itself, so a label that merely kept its old text cannot pass.
        QCOMPARE(storyTitled(await(_content->stories(std::nullopt)), first.title())->likes(), first.likes() + 1);
    }

    // Written in the form, approved by a moderator with the server's tool, then in the family's
    // list the next time it is loaded.
    void aSubmittedStoryAppearsOnceApproved()
    {
        // Also placed unescaped in the regular expression below, so it must hold no characters
        // special to one.
        const QString title = QStringLiteral("اجاره با دو بچه");
        {
            CommunityWindow app(*_context);
            app.open(QStringLiteral("/stories?topic=housing"));
            QTest::mouseClick(app.page()->findChild<ExtendedFab *>("writeStory"), Qt::LeftButton);
            QTRY_COMPARE(app.location(), QStringLiteral("/stories/new"));
            StoryForm *form = app.page()->findChild<StoryForm *>();
            form->aliasField()->setText(QStringLiteral(" خانواده ب "));
            form->titleField()->setText(title);
            form->bodyField()->setText(QStringLiteral("با صندوق خانوادگی از پسش برآمدیم."));
            form->topics()->setCurrentData(QStringLiteral("housing"));
            QTest::mouseClick(form->submitButton(), Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(app.location(), QStringLiteral("/stories?topic=housing"), kWait);
            // The form has closed, so the story was sent, yet the list must not show it before
            // approval.
            QVERIFY(!storyTitled(await(_content->stories(QStringLiteral("housing"))), title));
        }

        const ToolRun pending = runStoryReview(_server.databasePath(), {QStringLiteral("pending")});
        QCOMPARE(pending.exitCode, 0);
        // Finds the story's line in the tool's output and captures its id. A line of 7, tab,
        // housing, tab and the title gives "7". MultilineOption lets ^ match at each line, not
        // just at the start of the output.
        const auto match = QRegularExpression(QStringLiteral("^(\\d+)\\thousing\\t") + title,
                                              QRegularExpression::MultilineOption)
                               .match(pending.out);
        QVERIFY2(match.hasMatch(), qPrintable(pending.out));
        QCOMPARE(runStoryReview(_server.databasePath(), {QStringLiteral("approve"), match.captured(1)}).exitCode, 0);

        // The application started afresh loads the topic again.
        TestContext fresh(TestContext::Options{_baseUrl, _token, std::nullopt, {}, {}});
        CommunityWindow app(fresh);
        app.open(QStringLiteral("/stories?topic=housing"));
        QTRY_VERIFY_WITH_TIMEOUT(app.showsStory(title), kWait);
        // The approved story must be listed under its own topic only, not under another one.
        QVERIFY(!storyTitled(await(_content->stories(QStringLiteral("economy"))), title));
    }

    // Posted through the form; the market reloads as the form closes and shows it first.
    void aListingComesFirstInItsCity()
    {
        CommunityWindow app(*_context);
        app.open(QStringLiteral("/market"));
        QTRY_VERIFY_WITH_TIMEOUT(app.page()->topBar()->title().startsWith(QStringLiteral("بازارچه خانواده · ")), kWait);
        QTest::mouseClick(app.page()->findChild<ExtendedFab *>("postListing"), Qt::LeftButton);
        QTRY_COMPARE(app.location(), QStringLiteral("/market/new"));
        MarketForm *form = app.page()->findChild<MarketForm *>();
        form->titleField()->setText(QStringLiteral("کالسکه دوقلو"));
        form->priceField()->setText(QStringLiteral("۲۵۰۰۰۰"));
        form->descriptionField()->setText(QStringLiteral("سالم"));
        form->contactField()->setText(QStringLiteral("عصرها"));
        // Return in the title field submits the form, so this path is covered without clicking a
        // button.
        QTest::keyClick(form->titleField()->editor(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(app.location(), QStringLiteral("/market"), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(app.firstListingTitle() == QStringLiteral("کالسکه دوقلو"), kWait);
        const std::vector<MarketItem> items = await(_content->market(MarketKey{std::nullopt, kCityId, std::nullopt}));
        // The price was typed in Persian digits and must come back as the number 250000.
        QCOMPARE(items.front().price(), 250000);
    }

    void clubOffersLockByChildren()
    {
        const ClubCard card = await(_content->clubCard());
        QCOMPARE(card.childrenCount(), 1);
        const std::vector<ClubOffer> offers = await(_content->clubOffers(kCityId));
        const auto locked = std::count_if(offers.begin(), offers.end(),
                                          [](const ClubOffer &offer) { return isOfferLocked(offer, 1); });
        // Together the two checks demand a mix: of 5 offers, 1 to 4 may be locked. An empty list
        // fails the first check.
        QVERIFY(locked > 0);
        QVERIFY(locked < qsizetype(offers.size()));
    }

private:
    // Declared first and so destroyed last, after the context and repository that talk to it.
    ServerProcess _server;
    std::unique_ptr<TestContext> _context;
    std::shared_ptr<ContentRepository> _content;
    QString _baseUrl;
    QString _token;
};

} // namespace nestara::test

// Creates a QApplication, which the widgets need, and runs the test slots.
QTEST_MAIN(nestara::test::CommunityEndToEndTest)
#include "test_community_e2e.moc"
