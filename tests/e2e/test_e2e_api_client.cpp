// The application's client and repositories against the real reference service.

#include "app/core/network/api_client.h"
#include "app/features/content/club/club_data.h"
#include "app/features/content/journey/journey_data.h"
#include "app/features/content/learn/learn_data.h"
#include "app/features/content/market/market_data.h"
#include "app/features/content/stories/stories_data.h"
#include "app/features/family/data/family_repository.h"
#include "app/features/solver/data/solver_repository.h"
#include "tests/server/server_harness.h"
#include "tests/support/await.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>

namespace nestara::test {

namespace {

// Rewrites the body of the reply kept for `key`, header untouched: what comes back next is the
// kept body only if the service answered 304.
bool rewriteKept(const ReplyCache &cache, const QString &key, const std::function<void(Json &)> &change)
{
    for (const QFileInfo &info : QDir(cache.familyFolder()).entryInfoList(QDir::Files)) {
        QFile file(info.absoluteFilePath());
        if (!file.open(QIODevice::ReadWrite))
            continue;
        const QByteArray magic = file.readLine();
        const QByteArray keyLine = file.readLine();
        const QByteArray tagLine = file.readLine();
        if (keyLine != key.toUtf8() + '\n')
            continue;
        const QByteArray body = file.readAll();
        Json json = Json::parse(body.constData(), body.constData() + body.size());
        change(json);
        file.resize(0);
        file.seek(0);
        file.write(magic + keyLine + tagLine + QByteArray::fromStdString(json.dump()));
        return true;
    }
    return false;
}

} // namespace

class E2eApiClientTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(_server.start(), qPrintable(_server.lastError()));
        ApiSession session(_server.port());
        QVERIFY(!session.login("09120000071").is_null());
        const QString token = QString::fromStdString(*session.token());
        _client = std::make_shared<ApiClient>(_server.baseUrl(),
                                              [token] { return std::optional(token); }, [] {});
    }

    // A read is asked again with the tag of the reply kept for it, and the service's 304 brings
    // that kept reply back: for a family's own reply and for one the same for every family.
    void aKeptReplyComesBackWithA304()
    {
        QTemporaryDir dir;
        ApiSession session(_server.port());
        session.login("09120000072");
        session.patch("/me", Json{{"name", "مهسا"}});
        const QString signIn = QString::fromStdString(*session.token());
        const auto kept = std::make_shared<ReplyCache>(dir.path(), [signIn] { return std::optional(signIn); });
        const auto client = std::make_shared<ApiClient>(_server.baseUrl(), [signIn] { return std::optional(signIn); },
                                                        [] {}, ApiClient::Options{}, kept);
        FamilyRepository family(client);

        QCOMPARE(await(family.me()).name(), std::optional(QStringLiteral("مهسا")));
        QVERIFY(!kept->find(QStringLiteral("/me"))->etag.isEmpty());
        QVERIFY(rewriteKept(*kept, QStringLiteral("/me"), [](Json &me) { me["name"] = "کاشته"; }));
        QCOMPARE(await(family.me()).name(), std::optional(QStringLiteral("کاشته")));

        const std::vector<City> cities = await(family.cities());
        QVERIFY(!cities.empty());
        QVERIFY(rewriteKept(*kept, QStringLiteral("/cities"), [](Json &list) { list[0]["name"] = "کاشته"; }));
        QCOMPARE(await(family.cities()).front().name(), QStringLiteral("کاشته"));

        // Changed on the service: a new tag, and the current reply.
        session.patch("/me", Json{{"name", "زهرا"}});
        QCOMPARE(await(family.me()).name(), std::optional(QStringLiteral("زهرا")));
    }

    // A POST without a body must still say it has none, or the service waits for one.
    void aBodilessPostIsAnsweredAtOnce()
    {
        ContentRepository content(_client);
        const std::vector<Story> before = await(content.stories(std::nullopt));
        QVERIFY(!before.empty());
        const Story &story = before.front();

        QElapsedTimer clock;
        clock.start();
        await(content.likeStory(story.id()));
        qInfo("like answered in %lld ms", clock.elapsed());

        const std::vector<Story> after = await(content.stories(std::nullopt));
        const auto liked = std::find_if(after.begin(), after.end(), [&](const Story &s) { return s.id() == story.id(); });
        QVERIFY(liked != after.end());
        QCOMPARE(liked->likes(), story.likes() + 1);
    }

    // The typed replies decode what the service really sends.
    void typedRepliesDecodeTheServicesReplies()
    {
        FamilyRepository family(_client);
        QVERIFY(!await(family.me()).name()); // a new user has no name yet

        ContentRepository content(_client);
        const Journey journey = await(content.journey());
        QVERIFY(!journey.stages().empty());
        const JourneyStage stage = await(content.journeyStage(journey.stages().front().key()));
        QVERIFY(!stage.description().isEmpty());
        const ClubCard card = await(content.clubCard());
        QVERIFY(!card.memberId().isEmpty());
        QVERIFY(!card.level().isEmpty());

        CalculationRequest request;
        request.monthlyIncome = 30000000;
        request.housingStatus = QStringLiteral("rent");
        request.plannedChildren = 1;
        request.motherEmployment = QStringLiteral("employed");
        const CalculationResult result = await(SolverRepository(_client).calculate(request));
        QVERIFY(result.grossMonthlyCost() > 0);
        QVERIFY(!result.lines().empty());
        QVERIFY(!result.shareOfIncomePercent().isEmpty());
    }

private:
    ServerProcess _server;
    std::shared_ptr<ApiClient> _client;
};

} // namespace nestara::test

QTEST_GUILESS_MAIN(nestara::test::E2eApiClientTest)
#include "test_e2e_api_client.moc"
