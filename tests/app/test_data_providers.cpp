// The data providers over a scripted service: sharing, keys, derivation and error states.

#include "tests/support/fake_service.h"
#include "tests/support/model_samples.h"
#include "tests/support/test_helpers.h"

#include "app/core/network/error_message.h"
#include "app/features/content/club/club_data.h"
#include "app/features/content/journey/journey_data.h"
#include "app/features/content/learn/learn_data.h"
#include "app/features/content/market/market_data.h"
#include "app/features/content/stories/stories_data.h"
#include "app/features/family/data/family_repository.h"
#include "app/features/services/data/services_repository.h"
#include "app/features/solver/data/solver_repository.h"

#include <QTest>

namespace nestara::test {

using platform::json::DecodeError;
using platform::json::Json;

namespace {

// Reads providers from a container whose requests go to a scripted HTTP service, and checks the
// values, the errors and how many requests they cost. init() makes a new service and container for
// each test, so neither cached values nor recorded requests carry over. A test sets its routes
// first and then calls settle(), which starts the read and waits until loading is over. After
// that, container().read() shows what is cached, and invalidate() makes a provider and those
// derived from it load again.
QByteArray bytes(const Json &json) { return QByteArray::fromStdString(json.dump()); }

// Takes the id as Json, so that a row can pass null as well as a number.
Json profileWithCity(const Json &cityId)
{
    Json p = samples::profile();
    p["city_id"] = cityId;
    return p;
}

// The type behind an exception_ptr can only be found by rethrowing it. The pointer must not be
// null, because rethrowing a null one is undefined.
bool isDecodeError(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const DecodeError &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

// Each slot scripts only the paths its providers need; the request counts then show whether a
// provider asked for more than it should.
class DataProvidersTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Replacing the context also empties the provider cache. Without that, a later test could
        // pass on a value fetched by an earlier one.
        _served = std::make_unique<ServedContext>(QStringLiteral("tok-1"));
        // Port 0 would mean that the service is not listening; the test stops here instead of
        // timing out later.
        QVERIFY(_served->service.port() != 0);
    }
    // Qt Test calls this after a failed test too, so the service does not stay open into the next
    // one.
    void cleanup() { _served.reset(); }

    void watchersOfOneKeyShareOneRequest()
    {
        // The delay keeps the first request unanswered while the second listener joins, so the
        // test covers sharing a request in flight and not just reading a cached value.
        _served->service.route("GET", "/services", ScriptedReply::delayed(50, 200, bytes(Json::array({samples::serviceCenter()}))));
        auto &c = container();
        const ServicesKey key{QStringLiteral("health"), 3, std::nullopt};

        QObject first, second;
        // The callbacks add hasValue() as 0 or 1, so notifications without a value do not count.
        int firstValues = 0, secondValues = 0;
        c.listen(servicesProvider(key), &first, [&](const auto &v) { firstValues += v.hasValue(); });
        // A second key object with the same field values is the same key.
        c.listen(servicesProvider(ServicesKey{QStringLiteral("health"), 3, std::nullopt}), &second,
                 [&](const auto &v) { secondValues += v.hasValue(); });

        QTRY_COMPARE(firstValues, 1);
        QTRY_COMPARE(secondValues, 1);
        // Checked once both listeners have their value; a separate request for the second one
        // would have been recorded by then.
        QCOMPARE(_served->service.requestCount(), 1);
        QCOMPARE(c.read(servicesProvider(key)).value().size(), 1u);
    }

    // Follows two keys through the cache: two first reads cost two requests, reading the first key
    // again costs none, and invalidating it costs one more.
    void newKeyMakesNewRequestAndOldStaysCached()
    {
        _served->service.route("GET", "/services", ScriptedReply::json(200, bytes(Json::array({samples::serviceCenter()}))));
        auto &c = container();
        const ServicesKey health{QStringLiteral("health"), 3, std::nullopt};
        const ServicesKey bank{QStringLiteral("bank"), 3, std::nullopt};

        QVERIFY(settle(servicesProvider(health)).hasValue());
        QVERIFY(settle(servicesProvider(bank)).hasValue());
        QCOMPARE(_served->service.requestCount(), 2);
        // Index 1 is the second request, the one for "bank". The city comes first in the query
        // although the key lists the category first.
        QCOMPARE(_served->service.requests()[1].rawQuery, QStringLiteral("city_id=3&category=bank"));

        // Back to the first filter: served from the cache.
        QVERIFY(c.read(servicesProvider(health)).hasValue());
        QCOMPARE(_served->service.requestCount(), 2);

        // Invalidating one key refetches only that key.
        c.invalidate(servicesProvider(health));
        // Nothing reads the provider between the invalidation and this wait, so the third request
        // is started by the container itself.
        QTRY_COMPARE(_served->service.requestCount(), 3);
        QCOMPARE(_served->service.lastRequest().rawQuery, QStringLiteral("city_id=3&category=health"));
        QVERIFY(c.read(servicesProvider(bank)).hasValue());
    }

    // Settles one provider after another and looks at the last request each time, so a provider
    // that dropped a part of its key would show in the query.
    void keyedProvidersUseTheirKey()
    {
        _served->service.route("GET", "/market", ScriptedReply::json(200, "[]"));
        _served->service.route("GET", "/stories", ScriptedReply::json(200, "[]"));
        _served->service.route("GET", "/club/offers", ScriptedReply::json(200, "[]"));
        _served->service.route("GET", "/articles", ScriptedReply::json(200, "[]"));
        _served->service.route("GET", "/benefits", ScriptedReply::json(200, "[]"));
        Json stage = samples::journeyStage();
        // A null title is accepted and read back as an empty one, unlike the null fields that make
        // a reply fail in the error tests below.
        stage["title"] = nullptr;
        _served->service.route("GET", "/journey/growth", ScriptedReply::json(200, bytes(stage)));

        QVERIFY(settle(marketProvider(MarketKey{std::nullopt, 3, QStringLiteral("gift")})).hasValue());
        QCOMPARE(_served->service.lastRequest().rawQuery, QStringLiteral("city_id=3&mode=gift"));
        QVERIFY(settle(storiesProvider(QStringLiteral("housing"))).hasValue());
        QCOMPARE(_served->service.lastRequest().rawQuery, QStringLiteral("topic=housing"));
        QVERIFY(settle(clubOffersProvider(std::nullopt)).hasValue());
        // Without a city the URL has no query at all, not a city_id with an empty value.
        QVERIFY(!_served->service.lastRequest().hasQuery);
        QVERIFY(settle(articlesProvider(QStringLiteral("fathers"))).hasValue());
        QCOMPARE(_served->service.lastRequest().rawQuery, QStringLiteral("section=fathers"));
        QVERIFY(settle(benefitsProvider(BenefitsKey{std::nullopt, true})).hasValue());
        QCOMPARE(_served->service.lastRequest().rawQuery, QStringLiteral("eligible_only=true"));
        QVERIFY(settle(journeyStageProvider(QStringLiteral("growth"))).value().title().isEmpty());
        // Six providers and six requests: none of them asked twice or fetched another path on the
        // side.
        QCOMPARE(_served->service.requestCount(), 6);
    }

    void currentCity_data()
    {
        QTest::addColumn<QByteArray>("cities");
        QTest::addColumn<QByteArray>("family");
        QTest::addColumn<qint64>("expectedId"); // -1: no current city

        // City 1 stands second on purpose. Falling back to the first entry gives 4 and matching
        // the profile gives 1, so the two outcomes cannot be confused.
        const QByteArray two = bytes(Json::array({samples::city(4, "شیراز"), samples::city(1, "تهران")}));
        QTest::newRow("profile's city") << two << bytes(profileWithCity(1)) << qint64(1);
        QTest::newRow("no profile") << two << QByteArray("null") << qint64(4);
        QTest::newRow("profile without city") << two << bytes(profileWithCity(nullptr)) << qint64(4);
        QTest::newRow("unknown city_id") << two << bytes(profileWithCity(99)) << qint64(4);
        // With an empty list there is nothing to fall back to. The result is data without a city,
        // not an error, although the profile names city 1.
        QTest::newRow("empty list") << QByteArray("[]") << bytes(profileWithCity(1)) << qint64(-1);
    }

    void currentCity()
    {
        QFETCH(QByteArray, cities);
        QFETCH(QByteArray, family);
        QFETCH(qint64, expectedId);
        _served->service.route("GET", "/cities", ScriptedReply::json(200, cities));
        _served->service.route("GET", "/me/family", ScriptedReply::json(200, family));

        // The provider combines the city list and the profile, so both routes have to be set
        // before it is read. settle() returns by value, and the const reference keeps that value
        // alive.
        const auto &value = settle(currentCityProvider);
        QVERIFY(value.hasValue());
        // Two layers are unwrapped: the outer value() gives the loaded result, the inner one the
        // optional city.
        if (expectedId < 0)
            QVERIFY(!value.value().has_value());
        else
            QCOMPARE(value.value().value().id(), std::int64_t(expectedId));
    }

    void currentCityFollowsAProfileReload()
    {
        _served->service.route("GET", "/cities", ScriptedReply::json(200, bytes(Json::array({samples::city(4), samples::city(1)}))));
        _served->service.route("GET", "/me/family", ScriptedReply::json(200, bytes(profileWithCity(4))));
        QCOMPARE(settle(currentCityProvider).value()->id(), std::int64_t{4});

        // Changing the route alone does nothing to the cached profile; the new reply is fetched
        // only after the invalidation.
        _served->service.route("GET", "/me/family", ScriptedReply::json(200, bytes(profileWithCity(1))));
        container().invalidate(familyProfileProvider);
        // valueOrNull() is tested first, so that value() is reached only when there is one. The
        // condition is polled because the derived city follows after the profile's reply has come.
        QTRY_COMPARE_WITH_TIMEOUT(container().read(currentCityProvider).valueOrNull() &&
                                      container().read(currentCityProvider).value()->id() == 1,
                                  true, 5000);
        // Only the profile was fetched again; the city list came from the cache.
        int cityRequests = 0;
        // The comparison adds 1 for each request to /cities and 0 for the others.
        for (const RecordedRequest &r : _served->service.requests())
            cityRequests += r.apiPath() == QStringLiteral("/cities");
        QCOMPARE(cityRequests, 1);
    }

    void currentCityFailsWithItsInput()
    {
        Json badCity = samples::city(1);
        // Only the second city is broken. The first is complete, yet the list as a whole must
        // fail.
        badCity.erase("province");
        _served->service.route("GET", "/cities", ScriptedReply::json(200, bytes(Json::array({samples::city(4), badCity}))));
        _served->service.route("GET", "/me/family", ScriptedReply::json(200, "null"));

        const auto &cities = settle(citiesProvider);
        QVERIFY(cities.hasError());
        QVERIFY(!cities.hasValue()); // no partial list
        // The derived provider passes on its input's error with the type unchanged. It does not
        // turn a failed list into "no current city", which is what an empty list gives.
        const auto &current = settle(currentCityProvider);
        QVERIFY(current.hasError());
        QVERIFY(isDecodeError(current.error()));
        // The user sees the general message; the details of the decoding failure do not reach the
        // screen.
        QCOMPARE(errorMessage(current.error()), QStringLiteral("خطایی رخ داد. دوباره تلاش کنید."));
    }

    // A null reply means that no family has been saved. It must end as loaded data holding an
    // empty optional, so that callers can tell it from a failure.
    void noFamilyProfileIsData()
    {
        _served->service.route("GET", "/me/family", ScriptedReply::json(200, "null"));
        const auto &value = settle(familyProfileProvider);
        QVERIFY(!value.hasError());
        QVERIFY(value.hasValue());
        QVERIFY(!value.value().has_value());
    }

    void profileThatDoesNotDecodeIsAnError()
    {
        Json p = samples::profile();
        // A null count must not be read as zero children, so the whole profile is refused.
        p["children_count"] = nullptr;
        _served->service.route("GET", "/me/family", ScriptedReply::json(200, bytes(p)));
        const auto &value = settle(familyProfileProvider);
        QVERIFY(value.hasError());
        QVERIFY(isDecodeError(value.error()));
    }

    // The card must be a JSON object; an array is refused and its first element is not taken in
    // its place.
    void clubCardArrayIsAnError()
    {
        _served->service.route("GET", "/club/card", ScriptedReply::json(200, R"([{"name": "x"}])"));
        const auto &value = settle(clubCardProvider);
        QVERIFY(value.hasError());
        QVERIFY(isDecodeError(value.error()));
    }

    // One good reply for each of three providers, set against the refused ones below. A null name
    // is an empty optional here, not an error.
    void typedRepliesReachTheirProviders()
    {
        _served->service.route("GET", "/me", ScriptedReply::json(200, R"({"name": null, "phone": "0912"})"));
        _served->service.route("GET", "/journey", ScriptedReply::json(200, R"({"stages": [], "current": "birth"})"));
        _served->service.route("GET", "/club/card", ScriptedReply::json(200, bytes(samples::clubCard())));
        QVERIFY(!settle(meProvider).value().name());
        QCOMPARE(settle(journeyProvider).value().current(), std::optional<QString>(QStringLiteral("birth")));
        QCOMPARE(settle(clubCardProvider).value().memberId(), QStringLiteral("100042"));
    }

    // A reply that does not fit its model is the provider's error, never a value drawn in part.
    void typedRepliesThatDoNotFitAreErrors_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("me: name a number") << "/me" << QByteArray(R"({"name": 5})");
        QTest::newRow("journey: stage without key")
            << "/journey" << QByteArray(R"({"stages": [{"order": 1, "title": "t", "description": "d"}]})");
        QTest::newRow("stage: checklist null") << "/journey/birth" << QByteArray(R"({"description": "d", "checklist": null})");
        // A null member id is refused, while the name on the same card may be null.
        QTest::newRow("card: member_id null")
            << "/club/card" << QByteArray(R"({"children_count": 1, "level": "gold", "member_id": null, "verify_code": 1})");
    }

    void typedRepliesThatDoNotFitAreErrors()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, reply);
        _served->service.route("GET", path, ScriptedReply::json(200, reply));
        std::exception_ptr error;
        // The path picks the provider to read. What remains is the stage row, and the key "birth"
        // has to match its path /journey/birth.
        if (path == "/me")
            error = settle(meProvider).error();
        else if (path == "/journey")
            error = settle(journeyProvider).error();
        else if (path == "/club/card")
            error = settle(clubCardProvider).error();
        else
            error = settle(journeyStageProvider(QStringLiteral("birth"))).error();
        QVERIFY(isDecodeError(error));
        QCOMPARE(errorMessage(error), QStringLiteral("خطایی رخ داد. دوباره تلاش کنید."));
    }

    // "housing" comes before "cost" in the reply, so a list sorted by key would fail here.
    void barrierOptionsInReplyOrder()
    {
        _served->service.route("GET", "/solver/barriers",
                        ScriptedReply::json(200, R"([{"key": "housing", "title": "مسکن"}, {"key": "cost", "title": "هزینه"}])"));
        const auto &value = settle(barrierOptionsProvider);
        QCOMPARE(value.value().size(), 2u);
        QCOMPARE(value.value()[0].key(), QStringLiteral("housing"));
        QCOMPARE(value.value()[1].title(), QStringLiteral("هزینه"));
    }

private:
    // Belongs to _served, so it may be used only between init() and cleanup().
    platform::state::Container &container() { return _served->context.container(); }

    // Reads a provider and waits until it has data or an error.
    template <typename P>
    typename P::Value settle(const P &provider)
    {
        auto &c = container();
        // A failing QTRY macro returns from the function around it, without a value, which this
        // function could not do. Inside the void lambda the return ends only the wait; the test is
        // marked failed and the caller gets the state as it stands. The first read starts the
        // load, and the later ones poll it.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!c.read(provider).isLoading(), 5000); }();
        return c.read(provider);
    }

    // Holds the service together with the container that talks to it, so both are replaced in one
    // step.
    std::unique_ptr<ServedContext> _served;
};

} // namespace nestara::test

// Providers need an event loop but no windows, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(nestara::test::DataProvidersTest)
#include "test_data_providers.moc"
