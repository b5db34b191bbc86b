// Home, services and benefits against the real reference service: the screens show what the
// service holds for a signed-in family.

#include "app/app.h"
#include "app/core/router/app_router.h"
#include "app/features/home/presentation/home_page.h"
#include "app/features/home/presentation/home_sections.h"
#include "app/features/services/data/services_providers.h"
#include "app/features/services/presentation/benefits_page.h"
#include "app/features/services/presentation/services_filters.h"
#include "app/features/services/presentation/services_page.h"
#include "app/shared/widgets/benefit_card.h"
#include "app/shared/widgets/service_tile.h"
#include "tests/server/server_harness.h"
#include "tests/support/test_helpers.h"

#include "platform/widgets/switch.h"

#include <QTest>

using namespace nestara;
using namespace nestara::test;

// The tests share one service, one signed-in family and one window, prepared before the first of
// them. Expected values are mostly asked of the service itself at the time of the test, so the
// checks follow its data instead of repeating it.
class TestE2eServices : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(_server.start(), qPrintable(_server.lastError()));
        ApiSession api(_server.port());
        // Comes first, because the session's token is needed for the two changes below and is
        // later handed to the application.
        api.login("09120000014");
        // This name is what the greeting on the home page must contain.
        QCOMPARE(api.patch("/me", Json{{"name", "خانواده رضایی"}}).status, 200);
        QCOMPARE(api.put("/me/family", sampleProfile(1)).status, 200);
        _token = QString::fromStdString(*api.token());

        // Points the map at a local address in place of a public tile server, so the test does not
        // depend on an outside network. The override below puts this source into the application's
        // container.
        auto tiles = std::make_shared<platform::map::TileSource>(
            platform::map::TileSourceOptions{QUrl(QStringLiteral("http://127.0.0.1:9")), "e2e", {}});
        _context = std::make_unique<TestContext>(TestContext::Options{
            .baseUrl = _server.baseUrl(), .token = _token,
            .overrides = {tileSourceProvider.overrideWithValue(tiles)}});
        _root = std::make_unique<NestaraApp>(_context->container());
        _root->resize(1100, 760);
        _root->show();
    }

    void cleanupTestCase()
    {
        // Taken down in the reverse order of use: the window, then the container it reads from,
        // then the service.
        _root.reset();
        _context.reset();
        _server.stop();
    }

    void homeGreetsTheFamily()
    {
        router().go(routes::kHome);
        QTRY_VERIFY(_root->findChild<HomePage *>());
        auto *header = _root->findChild<HomePage *>()->findChild<HomeHeader *>();
        // Waits on the text itself, since the header can be there before the family's name has
        // arrived.
        QTRY_COMPARE_WITH_TIMEOUT(header->greeting(), QStringLiteral("سلام، خانواده رضایی"), 10000);
    }

    void servicesListTheCityCentresAndAChipNarrowsThem()
    {
        ApiSession api(_server.port(), _token.toStdString());
        const auto all = api.get("/services?city_id=1").body;
        const auto health = api.get("/services?city_id=1&category=health").body;
        // The chip must have something to remove and something to leave. If all centres were
        // health centres, or none were, the last comparison would say little about the filter.
        QVERIFY(all.size() > health.size());
        QVERIFY(!health.empty());

        router().go(routes::kServices);
        // Polls first for the page and then for its key, which may not be set when the page
        // appears.
        QTRY_VERIFY(page<ServicesPage>() && page<ServicesPage>()->currentKey());
        QCOMPARE(page<ServicesPage>()->currentKey()->cityId, 1); // the family's city
        page<ServicesPage>()->findChild<QAbstractButton *>("modeToggle")->click();
        // Compares names in order, not just their number, so the page must keep the order of the
        // service's reply.
        QTRY_COMPARE_WITH_TIMEOUT(tileNames(), namesOf(all), 10000);

        page<ServicesPage>()->findChild<QAbstractButton *>("categoryChip_health")->click();
        QTRY_COMPARE_WITH_TIMEOUT(tileNames(), namesOf(health), 10000);
    }

    void benefitsWithTheEligibleSwitch()
    {
        ApiSession api(_server.port(), _token.toStdString());
        const auto every = api.get("/benefits?eligible_only=false").body;
        const auto eligible = api.get("/benefits?eligible_only=true").body;
        // Unequal numbers are needed here, as the effect of the switch is judged below by counting
        // cards.
        QVERIFY(every.size() > eligible.size());

        router().push(routes::kBenefits);
        QTRY_VERIFY(page<BenefitsPage>());
        // Both sizes are cast to int because the comparison macro wants the same type on both
        // sides.
        QTRY_COMPARE_WITH_TIMEOUT(int(page<BenefitsPage>()->findChildren<BenefitCard *>().size()), int(every.size()), 10000);
        page<BenefitsPage>()->findChild<platform::widgets::SwitchRow *>("eligibleSwitch")->setChecked(true);
        QTRY_COMPARE_WITH_TIMEOUT(int(page<BenefitsPage>()->findChildren<BenefitCard *>().size()), int(eligible.size()),
                                  10000);
    }

private:
    platform::router::Router &router() { return *_context->container().read(routerProvider); }
    // Finds the first page of the type anywhere in the window, whether visible or not, and gives
    // null when there is none.
    template <typename P>
    P *page() { return _root->findChild<P *>(); }

    // Needs the services page to exist already, because the result of page() is used unchecked.
    QStringList tileNames()
    {
        QStringList names;
        for (auto *tile : page<ServicesPage>()->findChildren<ServiceTile *>())
            names << tile->center().name();
        return names;
    }
    static QStringList namesOf(const Json &list)
    {
        QStringList names;
        for (const auto &center : list)
            names << QString::fromStdString(center["name"].get<std::string>());
        return names;
    }

    ServerProcess _server;
    QString _token;
    std::unique_ptr<TestContext> _context;
    std::unique_ptr<NestaraApp> _root;
};

QTEST_MAIN(TestE2eServices)
#include "test_e2e_services.moc"
