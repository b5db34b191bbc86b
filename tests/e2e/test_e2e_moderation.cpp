// What families post, looked after, against the real reference service: a moderator's decisions
// reach the author's "my stories" with their reason, a listing reported by three families leaves
// the market (one report sent from the application's sheet), and a family removes its own listing.

#include "app/app.h"
#include "app/core/page/page.h"
#include "app/core/router/app_router.h"
#include "app/features/content/common/content_tiles.h"
#include "app/features/content/common/own_post_card.h"
#include "app/features/content/common/report_sheet.h"
#include "app/features/content/market/market_data.h"
#include "app/features/content/stories/stories_data.h"
#include "app/shared/widgets/story_card.h"
#include "tests/app/community_fixtures.h"
#include "tests/server/server_harness.h"
#include "tests/server/story_review_tool.h"
#include "tests/support/await.h"
#include "tests/support/test_helpers.h"

#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/button.h"
#include "platform/widgets/chip.h"
#include "platform/widgets/list_tile.h"
#include "platform/widgets/text_field.h"

#include <QTest>

using namespace platform::widgets;

namespace nestara::test {

namespace {

// The city of the author's profile, of the listings posted and of the market asked for at the end.
// They have to match for the listings to be looked for in the right place.
constexpr int kCityId = 1;
// The longest wait in milliseconds for anything that needs an answer from the service.
constexpr int kWait = 10000;

// The application in a window, signed in with `token`.
struct SignedInWindow {
    // Declared before root, because the application is built from this container in the
    // initializer list and must be gone before the container is.
    TestContext context;
    std::unique_ptr<NestaraApp> root;

    SignedInWindow(const QString &baseUrl, const std::string &token)
        : context(TestContext::Options{baseUrl, QString::fromStdString(token), std::nullopt, {}, {}}),
          root(std::make_unique<NestaraApp>(context.container()))
    {
        root->resize(1100, 800);
        root->show();
    }

    void open(const QString &location) { context.container().read(routerProvider)->go(location); }
    QWidget *page() { return context.container().read(routerProvider)->currentPage(); }

    // Finds a card on the current page by its exact title. Null means that it is absent, so the
    // tests use this both to wait for a card to appear and to wait for it to go. The pointer is
    // looked up anew each time, since the page may rebuild its cards.
    OwnPostCard *ownCard(const QString &title)
    {
        for (OwnPostCard *card : page()->findChildren<OwnPostCard *>())
            if (card->tile()->titleText()->text() == title)
                return card;
        return nullptr;
    }

    // isVisibleTo(page) asks whether the tile is hidden anywhere between itself and the page,
    // whatever the state of the window around it. A tile hidden within the page therefore counts
    // as absent.
    ListTile *listing(const QString &title)
    {
        for (ListTile *tile : page()->findChildren<ListTile *>())
            if (tile->titleText()->text() == title && tile->isVisibleTo(page()))
                return tile;
        return nullptr;
    }

    // The first shown widget of `name` in a sheet open over the window.
    template <typename T = QWidget>
    T *inSheet(const QString &name)
    {
        // Sheets are searched for under the whole window, not under the current page. One that is
        // closing is passed over, so a wait for a form to be gone ends when its sheet begins to
        // close, and a click cannot go to a sheet on its way out.
        for (auto *sheet : root->findChildren<BottomSheet *>())
            if (!sheet->isClosing())
                for (T *found : sheet->findChildren<T *>(name))
                    if (found->isVisible())
                        return found;
        return nullptr;
    }
};

// The topic is the one the stories page is opened with below. A story of another topic would not
// belong in that list.
Json storyBody(const QString &title)
{
    return {{"author_alias", "خانواده آزمون"}, {"topic", "housing"}, {"title", title.toStdString()},
            {"body", "متنی برای بررسی."}};
}

// A gift with a price of 0, in the author's own city. Only the title differs between tests, and it
// is what they find the listing by.
Json listingBody(const QString &title)
{
    return {{"city_id", kCityId}, {"title", title.toStdString()}, {"description", "سالم"}, {"category", "toys"},
            {"condition", "good"}, {"mode", "gift"}, {"price", 0}, {"contact", "عصرها"}};
}

// Turns the numeric id into text for paths and command arguments. at() throws when the reply has
// no id, so a refused post stops the test here instead of leading to a wrong address later.
std::string idOf(const HttpReply &reply) { return std::to_string(reply.body.at("id").get<std::int64_t>()); }

} // namespace

// The tests share one service and one author, so what one of them posts is still there for the
// next. Each uses titles of its own and looks for those, never for a total number of cards. Every
// test opens its own window.
class ModerationEndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(_server.start(), qPrintable(_server.lastError()));
        _author = std::make_unique<ApiSession>(_server.port());
        QVERIFY(_author->login("09125550001").contains("access_token"));
        QCOMPARE(_author->put("/me/family", sampleProfile(kCityId)).status, 200);
    }

    // Approved with the server's tool, one story shows to everyone; rejected with a reason, the
    // other shows only to its author, with the reason.
    void theAuthorSeesEachDecisionAndItsReason()
    {
        const std::string approved = idOf(_author->post("/stories", storyBody(QStringLiteral("پس‌انداز کوچک"))));
        const std::string rejected = idOf(_author->post("/stories", storyBody(QStringLiteral("همسایه پرسروصدا"))));
        const QString reason = QStringLiteral("نام یک همسایه در متن آمده است.");
        // The tool works on the database file of the running server, so the decision reaches the
        // application through the service like any other data. An exit code of 0 means that the
        // decision was taken.
        QCOMPARE(runStoryReview(_server.databasePath(), {QStringLiteral("approve"), QString::fromStdString(approved)}).exitCode, 0);
        QCOMPARE(runStoryReview(_server.databasePath(), {QStringLiteral("reject"), QString::fromStdString(rejected),
                                                         QStringLiteral("--reason"), reason})
                     .exitCode,
                 0);

        // Opened after both decisions, so the first load of each list already reflects them.
        SignedInWindow app(_server.baseUrl(), *_author->token());
        app.open(QStringLiteral("/stories?topic=housing"));
        // Some story has to be shown before the titles are collected. On a list that is still
        // empty, the absence of the rejected story would prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(app.page()->findChildren<StoryCard *>().size() > 0, kWait);
        QStringList titles;
        for (StoryCard *card : app.page()->findChildren<StoryCard *>())
            titles << card->tile()->header()->titleText()->text();
        QVERIFY2(titles.contains(QStringLiteral("پس‌انداز کوچک")), qPrintable(titles.join(u',')));
        QVERIFY(!titles.contains(QStringLiteral("همسایه پرسروصدا")));

        QTest::mouseClick(app.page()->findChild<QAbstractButton *>(QStringLiteral("myStories")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(app.ownCard(QStringLiteral("همسایه پرسروصدا")), kWait);
        OwnPostCard *refused = app.ownCard(QStringLiteral("همسایه پرسروصدا"));
        QCOMPARE(refused->stateChip()->text(), QStringLiteral("رد شده"));
        // The card puts its own label in front of the moderator's reason, and the rest must be the
        // text given to the tool, unchanged.
        QCOMPARE(refused->reasonText()->text(), QStringLiteral("دلیل: ") + reason);
        QCOMPARE(app.ownCard(QStringLiteral("پس‌انداز کوچک"))->stateChip()->text(), QStringLiteral("منتشر شده"));
    }

    // Two families report through the service, the third from the listing's sheet in the
    // application: the listing leaves the market and its author sees it hidden, with why.
    void aListingReportedByThreeFamiliesLeavesTheMarket()
    {
        const QString title = QStringLiteral("اسباب‌بازی مشکوک");
        const std::string id = idOf(_author->post("/market", listingBody(title)));
        // Each pass signs in with another number in a new session, so the two reports come from
        // different families.
        for (const char *phone : {"09125550002", "09125550003"}) {
            ApiSession family(_server.port());
            QVERIFY(family.login(phone).contains("access_token"));
            QCOMPARE(family.post("/market/" + id + "/report", Json{{"category", "scam"}}).status, 201);
        }

        ApiSession third(_server.port());
        QVERIFY(third.login("09125550004").contains("access_token"));
        {
            // This window belongs to the third family and closes with the scope, before the
            // author's window is opened.
            SignedInWindow app(_server.baseUrl(), *third.token());
            app.open(QStringLiteral("/market"));
            QTRY_VERIFY_WITH_TIMEOUT(app.listing(title), kWait);
            QTest::mouseClick(app.listing(title), Qt::LeftButton);
            // Clicking the listing opens a sheet with the report button, and that button leads to
            // the form. Each step waits for its widget because the sheets are built after the
            // click.
            QTRY_VERIFY_WITH_TIMEOUT(app.inSheet<Button>(QStringLiteral("reportButton")), kWait);
            QTest::mouseClick(app.inSheet<Button>(QStringLiteral("reportButton")), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(app.inSheet<ReportForm>(QStringLiteral("reportForm")), kWait);
            ReportForm *form = app.inSheet<ReportForm>(QStringLiteral("reportForm"));
            // The same category as in the two reports sent directly, here chosen by its chip.
            QTest::mouseClick(form->findChild<Chip *>(QStringLiteral("report_scam")), Qt::LeftButton);
            form->commentField()->setText(QStringLiteral("پیش‌پرداخت خواست"));
            QTest::mouseClick(form->sendButton(), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!app.inSheet<ReportForm>(QStringLiteral("reportForm")), kWait);
            // Asked again, the market no longer has it.
            app.context.container().invalidateAll(marketProvider);
            QTRY_VERIFY_WITH_TIMEOUT(!app.listing(title), kWait);
        }

        SignedInWindow author(_server.baseUrl(), *_author->token());
        author.open(QStringLiteral("/market/mine"));
        QTRY_VERIFY_WITH_TIMEOUT(author.ownCard(title), kWait);
        QCOMPARE(author.ownCard(title)->stateChip()->text(), QStringLiteral("پنهان شده"));
        // The reason's widget could exist and yet be hidden, so its visibility within the card is
        // checked. Its wording is not compared.
        QVERIFY(author.ownCard(title)->reasonText()->isVisibleTo(author.ownCard(title)));
    }

    // Removed from "my listings" after the question, the listing is gone from both lists.
    void aFamilyRemovesItsOwnListing()
    {
        const QString title = QStringLiteral("تخت کودک دست دوم آزمون");
        _author->post("/market", listingBody(title));
        SignedInWindow app(_server.baseUrl(), *_author->token());
        app.open(QStringLiteral("/market/mine"));
        QTRY_VERIFY_WITH_TIMEOUT(app.ownCard(title), kWait);
        // The button is taken from inside this listing's card, because the author may have other
        // listings on the page from an earlier test.
        QTest::mouseClick(app.ownCard(title)->findChild<Button *>(QStringLiteral("removeListing")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(app.inSheet<Button>(QStringLiteral("confirm")), kWait);
        QTest::mouseClick(app.inSheet<Button>(QStringLiteral("confirm")), Qt::LeftButton);
        // The card must go from the page without the page being opened again.
        QTRY_VERIFY_WITH_TIMEOUT(!app.ownCard(title), kWait);
        const auto content = app.context.container().read(contentRepositoryProvider);
        // The market is asked through the repository rather than read from a page, for the
        // author's city and with the other two parts of the key left open.
        for (const MarketItem &item : await(content->market(MarketKey{std::nullopt, kCityId, std::nullopt})))
            QVERIFY(item.title() != title);
    }

private:
    ServerProcess _server;
    std::unique_ptr<ApiSession> _author;
};

} // namespace nestara::test

QTEST_MAIN(nestara::test::ModerationEndToEndTest)
#include "test_e2e_moderation.moc"
