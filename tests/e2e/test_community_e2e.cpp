// A family's walk through the community content against the real reference service: the journey
// and its checklist, an article, a like, a story that a moderator approves, a listing at the top
// of the market and the club's offers locked by the number of children.

#include "app/features/content/data/content_repository.h"
#include "app/features/content/presentation/content_cards.h"
#include "tests/server/server_harness.h"
#include "tests/server/story_review_tool.h"
#include "tests/support/await.h"
#include "tests/support/test_helpers.h"

#include <QRegularExpression>
#include <QTest>

namespace nestara::test {

namespace {

constexpr int kCityId = 1;

std::optional<Story> storyTitled(const std::vector<Story> &stories, const QString &title)
{
    for (const Story &story : stories)
        if (story.title() == title)
            return story;
    return std::nullopt;
}

} // namespace

class CommunityEndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(_server.start(), qPrintable(_server.lastError()));
        ApiSession family(_server.port());
        QVERIFY(family.login("09125556677").contains("access_token"));
        QCOMPARE(family.put("/me/family", sampleProfile(kCityId)).status, 200); // one child
        _context = std::make_unique<TestContext>(TestContext::Options{
            QStringLiteral("http://127.0.0.1:%1/api/v1").arg(_server.port()),
            QString::fromStdString(*family.token()), std::nullopt, {}, {}});
        _content = _context->container().read(contentRepositoryProvider);
    }

    void journeyAndItsStages()
    {
        const Journey journey = await(_content->journey());
        QVERIFY(!journey.stages().empty());
        const JourneyStage stage = await(_content->journeyStage(journey.stages().front().key()));
        QVERIFY(!stage.checklist().empty());
    }

    void learnArticles()
    {
        const std::vector<Article> articles = await(_content->articles(QStringLiteral("marriage")));
        QVERIFY(!articles.empty());
        QVERIFY(articles.front().readMinutes() > 0);
    }

    void aFamilyLikesAStoryOnce()
    {
        const Story first = await(_content->stories(std::nullopt)).front();
        await(_content->likeStory(first.id()));
        const auto liked = storyTitled(await(_content->stories(std::nullopt)), first.title());
        QCOMPARE(liked->likes(), first.likes() + 1);
        await(_content->likeStory(first.id()));
        QCOMPARE(storyTitled(await(_content->stories(std::nullopt)), first.title())->likes(), first.likes() + 1);
    }

    void aSubmittedStoryAppearsOnceApproved()
    {
        const QString title = QStringLiteral("اجاره با دو بچه");
        await(_content->submitStory(StoryDraft{QStringLiteral("خانواده ب"), QStringLiteral("housing"), title,
                                               QStringLiteral("با صندوق خانوادگی از پسش برآمدیم.")}));
        QVERIFY(!storyTitled(await(_content->stories(QStringLiteral("housing"))), title));

        const ToolRun pending = runStoryReview(_server.databasePath(), {QStringLiteral("pending")});
        QCOMPARE(pending.exitCode, 0);
        const auto match = QRegularExpression(QStringLiteral("^(\\d+)\\thousing\\t") + title,
                                              QRegularExpression::MultilineOption)
                               .match(pending.out);
        QVERIFY2(match.hasMatch(), qPrintable(pending.out));
        QCOMPARE(runStoryReview(_server.databasePath(), {QStringLiteral("approve"), match.captured(1)}).exitCode, 0);

        QVERIFY(storyTitled(await(_content->stories(QStringLiteral("housing"))), title));
        QVERIFY(!storyTitled(await(_content->stories(QStringLiteral("economy"))), title));
    }

    void aListingComesFirstInItsCity()
    {
        await(_content->createMarketItem(MarketItemDraft{kCityId, QStringLiteral("کالسکه دوقلو"), QStringLiteral("سالم"),
                                                         QStringLiteral("stroller"), QStringLiteral("good"),
                                                         QStringLiteral("sell"), 250000, QStringLiteral("عصرها")}));
        const std::vector<MarketItem> items = await(_content->market(MarketKey{std::nullopt, kCityId, std::nullopt}));
        QCOMPARE(items.front().title(), QStringLiteral("کالسکه دوقلو"));
        QCOMPARE(items.front().price(), 250000);
    }

    void clubOffersLockByChildren()
    {
        const ClubCard card = await(_content->clubCard());
        QCOMPARE(card.childrenCount(), 1);
        const std::vector<ClubOffer> offers = await(_content->clubOffers(kCityId));
        const auto locked = std::count_if(offers.begin(), offers.end(),
                                          [](const ClubOffer &offer) { return isOfferLocked(offer, 1); });
        QVERIFY(locked > 0);
        QVERIFY(locked < qsizetype(offers.size()));
    }

private:
    ServerProcess _server;
    std::unique_ptr<TestContext> _context;
    std::shared_ptr<ContentRepository> _content;
};

} // namespace nestara::test

QTEST_MAIN(nestara::test::CommunityEndToEndTest)
#include "test_community_e2e.moc"
