// The services and benefits screens over the fake service: the requests each filter makes, the
// category route rules, empty replies in both modes, the markers and the map's camera.

#include "app/app.h"
#include "app/core/router/app_router.h"
#include "app/core/theme/app_theme.h"
#include "app/features/services/data/services_providers.h"
#include "app/features/services/presentation/benefits_page.h"
#include "app/features/services/presentation/services_filters.h"
#include "app/features/services/presentation/services_map.h"
#include "app/features/services/presentation/services_page.h"
#include "app/shared/widgets/async_view.h"
#include "app/shared/widgets/category_color.h"
#include "app/shared/widgets/service_tile.h"
#include "tests/support/app_window.h"
#include "tests/support/model_samples.h"
#include "tests/support/test_helpers.h"

#include "platform/map/map_view.h"
#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/chip.h"
#include "platform/widgets/dropdown.h"
#include "platform/widgets/switch.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QUrlQuery>

using namespace nestara;
using namespace nestara::test;

namespace {

// The same two numbers go into the city reply and into the camera check, so the test can tell that
// the map moved to exactly what the service sent.
constexpr double kMashhadLat = 36.2605;
constexpr double kMashhadLng = 59.6168;

// The order matters. City 1 comes first because a family without a city falls back to the first
// entry, and the ids run from 1 in list order, so a dropdown index is the id minus one. Only city
// 2 has its position set here, as the camera test recentres on it.
QByteArray citiesJson()
{
    auto mashhad = samples::city(2, "مشهد");
    mashhad["lat"] = kMashhadLat;
    mashhad["lng"] = kMashhadLng;
    return QByteArray::fromStdString(samples::Json::array({samples::city(1, "تهران"), mashhad}).dump());
}

// Each entry gives a category and a latitude, longitude pair; all other fields come from the
// sample centre. Ids count up from 1 in list order, so {health, bank} becomes centre 1 for health
// and centre 2 for bank, and no two centres share an id. An empty list would give "[]".
QByteArray centersJson(std::initializer_list<std::pair<const char *, std::pair<double, double>>> centers)
{
    auto list = samples::Json::array();
    int id = 1;
    for (const auto &[category, at] : centers) {
        auto center = samples::serviceCenter();
        center["id"] = id++;
        center["category"] = category;
        center["lat"] = at.first;
        center["lng"] = at.second;
        list.push_back(center);
    }
    return QByteArray::fromStdString(list.dump());
}

// The source points at the local machine, so a map under test never loads pictures from a real
// tile server and its look doesn't depend on the network.
std::shared_ptr<platform::map::TileSource> unservedTiles()
{
    return std::make_shared<platform::map::TileSource>(
        platform::map::TileSourceOptions{QUrl(QStringLiteral("http://127.0.0.1:9")), "test", {}});
}

// The application window with the services' replies, and tiles from a port nobody serves.
struct Screen : AppWindow {
    // The family argument is the raw JSON body of the family reply, where "null" means no family
    // yet. Replies are keyed by method and path without the query, so the service returns the same
    // centres whatever filter is asked for. The tests therefore judge filters by the requests
    // sent, not by which centres come back. A test that needs another reply calls service.route
    // after this and before it opens the screen.
    explicit Screen(const QByteArray &family, const QByteArray &centers = centersJson({{"health", {35.7, 51.4}}}))
        : AppWindow({.replies = {{{"GET", "/me"}, "{}"},
                                 {{"GET", "/me/family"}, family},
                                 {{"GET", "/cities"}, citiesJson()},
                                 {{"GET", "/services"}, centers},
                                 {{"GET", "/benefits"}, "[]"}},
                     .size = {1000, 700},
                     .overrides = {tileSourceProvider.overrideWithValue(unservedTiles())}})
    {
        show();
    }

    // Gives the first widget of that type under the root, or null while the router hasn't built it
    // yet. That is why tests wait on it with QTRY_VERIFY before they use the result.
    template <typename P>
    P *page() { return root->findChild<P *>(); }
    // Collects the query of every request recorded so far for one path, in the order the service
    // holds them. Nothing is cleared between steps, so counts taken from it cover the whole life
    // of the Screen.
    QList<QUrlQuery> queriesOf(const QString &apiPath)
    {
        QList<QUrlQuery> queries;
        for (const auto &request : service.requests())
            if (request.apiPath() == apiPath)
                queries << QUrlQuery(request.rawQuery);
        return queries;
    }
    // With no request yet the index is -1, for which QList::value returns an empty query instead
    // of asserting. A retried comparison can thus start before the first request has gone out.
    QUrlQuery lastQuery(const QString &apiPath) { return queriesOf(apiPath).value(queriesOf(apiPath).size() - 1); }
    // Needs an existing services page, since it dereferences it; callers test the page first in
    // the same condition. The result is null while the cities haven't loaded or have failed.
    ServicesFilters *filters() { return page<ServicesPage>()->findChild<ServicesFilters *>(); }
    // Has the same precondition as filters(). It is null in list mode, so a null result also
    // serves as a check that no map exists.
    ServicesMap *map() { return page<ServicesPage>()->findChild<ServicesMap *>(); }
};

// Equal ids give equal bytes, which requestsPerFilter uses to recognise which profile a row was
// given.
QByteArray profileInCity(int cityId)
{
    auto profile = samples::profile();
    profile["city_id"] = cityId;
    return QByteArray::fromStdString(profile.dump());
}

// The query a services key asks for, sorted like queryText's.
QString keyQuery(const ServicesKey &key)
{
    // The parts are added in alphabetical order of their names, because the result is compared as
    // text with a sorted query. Category bank, city 1 and price level 1 give
    // "category=bank&city_id=1&max_price_level=1". A new field has to go in at its alphabetical
    // place.
    QStringList parts;
    if (key.category)
        parts << QStringLiteral("category=") + *key.category;
    // The city is part of every key, while the category and the price level are left out when
    // unset rather than sent empty.
    parts << QStringLiteral("city_id=%1").arg(key.cityId);
    if (key.maxPriceLevel)
        parts << QStringLiteral("max_price_level=%1").arg(*key.maxPriceLevel);
    return parts.join(QLatin1Char('&'));
}

// Sorting the name and value pairs makes the comparison independent of the order in which the app
// builds its query: "city_id=1&category=bank" and its reverse both read "category=bank&city_id=1".
// A query without items gives an empty string.
QString queryText(const QUrlQuery &query)
{
    auto items = query.queryItems();
    std::sort(items.begin(), items.end());
    QStringList parts;
    for (const auto &[key, value] : items)
        parts << key + QLatin1Char('=') + value;
    return parts.join(QLatin1Char('&'));
}

} // namespace

// Each test builds its own Screen, so recorded requests, cached lists and chosen filters don't
// leak from one test or data row to the next. A test opens a route, waits for the page because
// building it and answering requests take turns of the event loop, then drives widgets found by
// object name. It finally compares the page's key, the recorded queries or the widgets on show.
// Slots ending in _data supply the rows for the slot of the same name.
class TestServicesPage : public QObject {
    Q_OBJECT

private slots:
    // The key each filter change leads to, and that /services was asked for it (once: going back
    // to an earlier filter shows that key's cached list). Queries are shown sorted.
    void requestsPerFilter_data()
    {
        // A row holds the raw family reply, the route to open, the steps to take and the sorted
        // query expected at the end. Steps are separated by commas: "lowCost", "city:" with an id,
        // or the object name of a chip.
        QTest::addColumn<QByteArray>("family");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("query");
        QTest::newRow("no family city: first city") << QByteArray("null") << "/services" << "" << "city_id=1";
        QTest::newRow("family city") << profileInCity(2) << "/services" << "" << "city_id=2";
        QTest::newRow("low cost on") << QByteArray("null") << "/services" << "lowCost" << "city_id=1&max_price_level=1";
        // Two clicks lead away from the opening key and back to it. The expected count of one is
        // met by the opening request, so a second request for city_id=1 would fail the row.
        QTest::newRow("low cost off") << QByteArray("null") << "/services" << "lowCost,lowCost" << "city_id=1";
        QTest::newRow("chip") << QByteArray("null") << "/services" << "categoryChip_bank" << "category=bank&city_id=1";
        // A click on the chosen chip must leave it chosen. If it worked as a toggle, the query
        // would fall back to city_id=1 and the row would fail.
        QTest::newRow("selected chip again") << QByteArray("null") << "/services?category=health"
                                             << "categoryChip_health" << "category=health&city_id=1";
        QTest::newRow("all clears") << QByteArray("null") << "/services?category=health" << "allChip" << "city_id=1";
        QTest::newRow("route category") << QByteArray("null") << "/services?category=counseling" << ""
                                        << "category=counseling&city_id=1";
        // A category from the route that has no chip still reaches the service unchanged.
        QTest::newRow("unknown route category") << QByteArray("null") << "/services?category=other" << ""
                                                << "category=other&city_id=1";
        // The family lives in city 1 and the user picks 2, so the row shows that a choice made by
        // hand wins over the family's city.
        QTest::newRow("city chosen") << profileInCity(1) << "/services" << "city:2" << "city_id=2";
    }

    void requestsPerFilter()
    {
        QFETCH(QByteArray, family);
        QFETCH(QString, location);
        QFETCH(QString, action);
        QFETCH(QString, query);
        Screen screen(family);
        screen.router().go(location);
        QTRY_VERIFY(screen.page<ServicesPage>() && screen.filters());
        // The steps start only after the opening list has been requested, so that request is part
        // of the count below.
        QTRY_VERIFY(!screen.queriesOf("/services").isEmpty());
        // The expected id is worked out from the bytes: 2 for the profile in city 2, otherwise 1.
        // A row with a family in a third city would need this expression extended.
        if (family != "null") // the family's city arrives after the cities
            QTRY_COMPARE(screen.filters()->cityDropdown()->currentData().toLongLong(), qlonglong(profileInCity(2) == family ? 2 : 1));
        // Skipping empty parts turns an empty action into no steps at all, where a plain split
        // would yield one empty step and look for a widget without a name.
        for (const QString &step : action.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (step.startsWith(QLatin1String("city:"))) {
                auto *dropdown = screen.filters()->cityDropdown();
                // For "city:2" the text after the five characters of the prefix is "2", which
                // gives index 1. This holds only because citiesJson numbers its cities from 1 in
                // order.
                const int index = step.mid(5).toInt() - 1;
                dropdown->setCurrentIndex(index);
                // The signal is emitted by hand to stand for a user's pick. The index is set
                // first, so a listener that reads the dropdown already finds the new city.
                emit dropdown->activated(index);
            } else if (step == QLatin1String("lowCost")) {
                screen.filters()->lowCostChip()->click();
            } else {
                // Any other step is taken as an object name, and the widget must exist, as the
                // result is used without a check.
                screen.filters()->findChild<QAbstractButton *>(step)->click();
            }
            // Every step is given time to take effect before the next, so two clicks in a row
            // count as two changes of the key.
            screen.settle();
        }
        auto *page = screen.page<ServicesPage>();
        QTRY_COMPARE(keyQuery(*page->currentKey()), query);
        // Counts only requests equal to the expected query. Requests for keys passed on the way,
        // such as the first city before the family's arrives, don't disturb the result.
        const auto timesAsked = [&] {
            int count = 0;
            for (const QUrlQuery &sent : screen.queriesOf("/services"))
                count += queryText(sent) == query ? 1 : 0;
            return count;
        };
        QTRY_COMPARE(timesAsked(), 1);
        // The retried comparison above passes the moment the count reaches one. Letting the app
        // settle and comparing again catches a duplicate request that goes out later.
        screen.settle();
        QCOMPARE(timesAsked(), 1);
    }

    void chipsFollowTheCategory_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("tap");
        QTest::addColumn<QString>("selected"); // the one selected chip, empty for none
        QTest::newRow("counseling route") << "/services?category=counseling" << "" << "categoryChip_counseling";
        // With a category no chip stands for, nothing is selected, not even the "all" chip, which
        // would wrongly say that no category is in force.
        QTest::newRow("unknown route") << "/services?category=other" << "" << "";
        QTest::newRow("no category") << "/services" << "" << "allChip";
        QTest::newRow("selected again") << "/services?category=bank" << "categoryChip_bank" << "categoryChip_bank";
        QTest::newRow("all") << "/services?category=bank" << "allChip" << "allChip";
    }

    void chipsFollowTheCategory()
    {
        QFETCH(QString, location);
        QFETCH(QString, tap);
        QFETCH(QString, selected);
        Screen screen("null");
        screen.router().go(location);
        QTRY_VERIFY(screen.page<ServicesPage>() && screen.filters());
        // There is no wait between this click and the checks below, so the selection has to follow
        // a tap at once, without waiting for the reply.
        if (!tap.isEmpty())
            screen.filters()->findChild<QAbstractButton *>(tap)->click();
        // All checked chips are gathered and the whole list is compared, so a second selected chip
        // fails the test as surely as a wrong one. No selection must compare as an empty list,
        // since a list holding one empty string is something else.
        QStringList checked;
        for (auto *chip : screen.filters()->findChildren<platform::widgets::ChoiceChip *>())
            if (chip->isChecked())
                checked << chip->objectName();
        QCOMPARE(checked, selected.isEmpty() ? QStringList() : QStringList{selected});
    }

    // The filter row shows no scroll bar: the wheel moves it sideways.
    void wheelScrollsTheFilterRow()
    {
        Screen screen("null");
        screen.router().go("/services");
        QTRY_VERIFY(screen.page<ServicesPage>() && screen.filters());
        auto *scroll = screen.filters()->findChild<QScrollArea *>();
        QScrollBar *bar = scroll->horizontalScrollBar();
        // The row must be wider than its viewport, or there would be nothing to scroll and the
        // test would prove nothing. The range is known only after layout, hence the retry.
        QTRY_VERIFY(bar->maximum() > 0);
        QVERIFY(!bar->isVisible());
        const int before = bar->value();
        const QPointF at(scroll->viewport()->rect().center());
        // The event carries one ordinary notch of a vertical wheel, an angle of -120 in y, and no
        // sideways part, so any movement of the horizontal bar comes from the row's own handling.
        // It goes to the viewport because a scroll area receives its wheel events there.
        QWheelEvent wheel(at, scroll->viewport()->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(scroll->viewport(), &wheel);
        QVERIFY(bar->value() != before);
    }

    // Tab goes from the city to the chips, not through their strip; the centres' list, which the
    // keyboard scrolls, and the benefits list are named for a screen reader.
    void theKeyboardMeetsTheFiltersAndNamedLists()
    {
        Screen screen("null", centersJson({{"health", {35.7, 51.4}}, {"bank", {35.71, 51.41}}}));
        screen.router().go("/services");
        QTRY_VERIFY(screen.page<ServicesPage>() && screen.filters());
        // The page opens as a map, so the list has to be switched on before its tiles and its
        // scroll region exist.
        screen.page<ServicesPage>()->findChild<QAbstractButton *>("modeToggle")->click();
        QTRY_COMPARE(screen.page<ServicesPage>()->findChildren<ServiceTile *>().size(), 2);
        // The whole list of names is compared: the filter strip appearing as a second stop would
        // fail here, and so would a list under another name.
        QTRY_COMPARE(tabbableScrollRegions(screen.page<ServicesPage>()), QStringList{QStringLiteral("فهرست مراکز خدمات")});

        // The benefits reply is empty by default. It is replaced before the page is pushed, so the
        // page's first request already gets one benefit; the closing note awaited below appears
        // only with a list that isn't empty.
        screen.service.route("GET", "/benefits",
                             ScriptedReply::json(200, QByteArray::fromStdString(samples::Json::array({samples::benefit()}).dump())));
        screen.router().push("/benefits");
        QTRY_VERIFY(screen.page<BenefitsPage>() && screen.page<BenefitsPage>()->findChild<QWidget *>("closingNote"));
        QTRY_COMPARE(tabbableScrollRegions(screen.page<BenefitsPage>()), QStringList{QStringLiteral("فهرست حمایت‌ها")});
    }

    void newRouteCategoryReplacesTheChosenOne()
    {
        Screen screen("null");
        screen.router().go("/services");
        QTRY_VERIFY(screen.page<ServicesPage>() && screen.filters());
        auto *page = screen.page<ServicesPage>();
        // These two clicks bring the key to bank with price level 1. The new route must then
        // replace only the category, giving counseling with price level 1.
        screen.filters()->findChild<QAbstractButton *>("categoryChip_bank")->click();
        screen.filters()->lowCostChip()->click();
        screen.router().go("/services?category=counseling");
        QTRY_COMPARE(page->currentKey()->category, std::optional<QString>(QStringLiteral("counseling")));
        // The same pointer shows that the router kept the page and passed it the new route. A
        // rebuilt page would have started without the low cost filter.
        QCOMPARE(screen.page<ServicesPage>(), page);
        QCOMPARE(page->currentKey()->maxPriceLevel, std::optional<std::int64_t>(1)); // the rest stays
    }

    void emptyReplyInBothModes()
    {
        Screen screen("null", "[]");
        screen.router().go("/services");
        QTRY_VERIFY(screen.page<ServicesPage>());
        auto *page = screen.page<ServicesPage>();
        // Visibility is checked for each one, because findChildren also returns hidden widgets and
        // an empty state that exists but isn't shown must not count.
        auto emptyShown = [&] {
            for (auto *state : page->findChildren<EmptyState *>())
                if (state->isVisible())
                    return true;
            return false;
        };
        QTRY_VERIFY(emptyShown());
        QVERIFY(page->isMapMode());
        auto *toggle = page->findChild<QAbstractButton *>("modeToggle");
        // The tooltip names the mode a click leads to, not the current one: in map mode it offers
        // the list, and after the click it offers the map.
        QCOMPARE(toggle->toolTip(), QStringLiteral("نمایش فهرست"));
        toggle->click();
        QVERIFY(!page->isMapMode());
        QCOMPARE(toggle->toolTip(), QStringLiteral("نمایش نقشه"));
        QTRY_VERIFY(emptyShown());
        // A hidden map would still be found, so this demands that list mode has no map widget at
        // all.
        QVERIFY(!screen.map());
    }

    void listModeShowsOneTilePerCentre()
    {
        Screen screen("null", centersJson({{"health", {35.7, 51.4}}, {"bank", {35.71, 51.41}}}));
        screen.router().go("/services");
        QTRY_VERIFY(screen.page<ServicesPage>());
        screen.page<ServicesPage>()->findChild<QAbstractButton *>("modeToggle")->click();
        // The exact count guards against doubled tiles as well as absent ones.
        QTRY_COMPARE(screen.page<ServicesPage>()->findChildren<ServiceTile *>().size(), 2);
    }

    void markerLooks_data()
    {
        // The colour column holds the category's standard colour, before the theme adapts it. The
        // "other" row covers the fallback icon and colour.
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QRgb>("standard");
        QTest::newRow("bank") << "bank" << "account_balance" << categoryColors::pink.toQColor().rgb();
        QTest::newRow("other") << "other" << "location_on" << categoryColors::teal.toQColor().rgb();
    }

    void markerLooks()
    {
        QFETCH(QString, category);
        QFETCH(QString, icon);
        QFETCH(QRgb, standard);
        // The pointer from qPrintable lives until the end of this statement, which is long enough
        // because centersJson copies the text into its JSON before it returns.
        Screen screen("null", centersJson({{qPrintable(category), {35.7, 51.4}}}));
        screen.router().go("/services");
        QTRY_VERIFY(screen.map());
        const auto &markers = screen.map()->map()->markers();
        QCOMPARE(int(markers.size()), 1);
        // QColor::rgb() sets the alpha byte, while Color::rgb takes a plain 24-bit value, so the
        // mask turns 0xFFEC4899 into 0xEC4899. The theme's accent() then gives the shade the
        // marker should really have.
        const QColor fill = AppStyle::of(screen.map()).accent(Color::rgb(standard & 0xFFFFFF)).toQColor();
        // The expected picture is drawn at the marker's own pixel ratio; at another ratio the
        // images would differ in size and never be equal.
        const QImage expected = serviceMarkerPicture(icon, fill, markers[0].picture.devicePixelRatio()).toImage();
        QCOMPARE(markers[0].picture.toImage(), expected);
        // Between the ring and the glyph the disc shows the accent itself.
        const QImage picture = markers[0].picture.toImage();
        const qreal dpr = markers[0].picture.devicePixelRatio();
        // The point is given in logical pixels and scaled to the image: at a ratio of 2 it reads
        // pixel (56, 28). This check is needed beside the comparison above, where both pictures
        // come from the same drawing function and would share a wrong fill.
        QCOMPARE(picture.pixelColor(QPointF(28 * dpr, 14 * dpr).toPoint()).rgb(), fill.rgb());
    }

    void cameraKeptForCategoryAndRecentredForCity()
    {
        Screen screen("null");
        screen.router().go("/services");
        QTRY_VERIFY(screen.map());
        // The camera is moved off its starting place and zoom first, otherwise a map that had been
        // reset would look the same as one that kept its view.
        screen.map()->map()->panBy({200, 100});
        screen.map()->map()->zoomAbout(14, {300, 300}, false);
        // The centre is copied after the zoom, since zooming about a point other than the centre
        // shifts the centre too.
        const auto moved = screen.map()->map()->center();

        screen.filters()->findChild<QAbstractButton *>("categoryChip_bank")->click();
        QTRY_COMPARE(queryText(screen.lastQuery("/services")), QStringLiteral("category=bank&city_id=1"));
        // The map is looked up again after each change rather than kept in a variable, so the test
        // doesn't depend on the widget surviving a reload.
        QTRY_VERIFY(screen.map());
        QCOMPARE(screen.map()->map()->zoom(), 14.0);
        QVERIFY(std::abs(screen.map()->map()->center().lat - moved.lat) < 1e-9);

        auto *dropdown = screen.filters()->cityDropdown();
        // Index 1 is city 2. A new city drops the user's view: the zoom goes from 14 back to 12
        // and the centre to that city's position.
        dropdown->setCurrentIndex(1);
        emit dropdown->activated(1);
        QTRY_VERIFY(screen.map() && screen.map()->cityId() == 2);
        QCOMPARE(screen.map()->map()->zoom(), 12.0);
        // The tolerance of a millionth of a degree is about 11 centimetres of latitude, enough for
        // rounding in the projection yet far too small to hide a wrong centre.
        QVERIFY(std::abs(screen.map()->map()->center().lat - kMashhadLat) < 1e-6);
        QVERIFY(std::abs(screen.map()->map()->center().lng - kMashhadLng) < 1e-6);
    }

    void markerOpensDetailsWithoutTiles()
    {
        Screen screen("null");
        screen.router().go("/services");
        QTRY_VERIFY(screen.map());
        auto *map = screen.map()->map();
        QTRY_VERIFY(map->pendingTiles().empty()); // nothing serves tiles here
        // The position is that of the Screen's default centre, turned into widget pixels by the
        // map itself, so the click lands on the marker at any camera position that shows it.
        const QPoint at = map->toWidget({35.7, 51.4}).toPoint();
        QTest::mouseClick(map, Qt::LeftButton, {}, at);
        // The search starts at the top-level window because the sheet needn't be a descendant of
        // the root widget.
        QTRY_VERIFY(screen.root->window()->findChild<platform::widgets::BottomSheet *>());
    }

    void benefitsFlagAndRequests_data()
    {
        // The flag is sent in both positions, unlike the low cost filter, which is left out when
        // off. Only the value 1 turns the switch on; "true" counts as off. A barrier from the
        // route stays in the query when the switch flips.
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("afterFlip");
        QTest::newRow("plain") << "/benefits" << false << "eligible_only=false" << "eligible_only=true";
        QTest::newRow("eligible=1") << "/benefits?eligible=1" << true << "eligible_only=true" << "eligible_only=false";
        QTest::newRow("eligible=true") << "/benefits?eligible=true" << false << "eligible_only=false"
                                       << "eligible_only=true";
        QTest::newRow("barrier") << "/benefits?barrier=housing&eligible=1" << true
                                 << "barrier=housing&eligible_only=true" << "barrier=housing&eligible_only=false";
    }

    void benefitsFlagAndRequests()
    {
        QFETCH(QString, location);
        QFETCH(bool, switchOn);
        QFETCH(QString, first);
        QFETCH(QString, afterFlip);
        Screen screen("null");
        screen.router().go("/home");
        screen.router().push(location);
        QTRY_VERIFY(screen.page<BenefitsPage>());
        auto *row = screen.page<BenefitsPage>()->findChild<platform::widgets::SwitchRow *>("eligibleSwitch");
        QCOMPARE(row->isChecked(), switchOn);
        // Opening the page must cost exactly one request, so the flag from the route has to be in
        // the key from the start rather than applied after a first load.
        QTRY_COMPARE(screen.queriesOf("/benefits").size(), 1);
        QCOMPARE(queryText(screen.lastQuery("/benefits")), first);
        row->setChecked(!switchOn);
        QTRY_COMPARE(screen.queriesOf("/benefits").size(), 2);
        QCOMPARE(queryText(screen.lastQuery("/benefits")), afterFlip);
        row->setChecked(switchOn); // the first list is cached
        // Settling gives a needless third request the time to show up before the count is checked.
        screen.settle();
        QCOMPARE(screen.queriesOf("/benefits").size(), 2);
    }

    // A failed list offers "تلاش دوباره" for the key shown now; the other position's list is left alone.
    void benefitsRetryReloadsTheCurrentKeyOnly()
    {
        Screen screen("null");
        // The failure is set for the path as a whole, so both switch positions fail until the
        // reply is replaced.
        screen.service.route("GET", "/benefits", ScriptedReply::json(500, R"({"detail":"سرویس در دسترس نیست"})"));
        screen.router().go("/home");
        screen.router().push("/benefits?eligible=1");
        QTRY_VERIFY(screen.page<BenefitsPage>());
        auto *page = screen.page<BenefitsPage>();
        const auto asked = [&](const QString &query) {
            int count = 0;
            for (const QUrlQuery &sent : screen.queriesOf("/benefits"))
                count += queryText(sent) == query ? 1 : 0;
            return count;
        };
        page->findChild<platform::widgets::SwitchRow *>("eligibleSwitch")->setChecked(false); // usable after a failure
        // The button is looked up on every call, because a reload may replace the error view and a
        // stored pointer could dangle.
        const auto retry = [&] { return page->findChild<QAbstractButton *>("async_retry"); };
        QTRY_VERIFY(retry() && retry()->isVisible());
        QCOMPARE(asked("eligible_only=false"), 1);
        // From here the service would answer either position. The counts then tell which was
        // reloaded: "false" rises from 1 to 2 and "true" stays at 1.
        screen.service.route("GET", "/benefits",
                             ScriptedReply::json(200, QByteArray::fromStdString(samples::Json::array({samples::benefit()}).dump())));
        retry()->click();
        QTRY_VERIFY(page->findChild<QWidget *>("closingNote"));
        QCOMPARE(asked("eligible_only=false"), 2);
        QCOMPARE(asked("eligible_only=true"), 1);
    }

    // Cities that fail take the whole body, with a retry; centres that fail show only the message,
    // and the filters stay usable.
    void servicesFailures()
    {
        Screen screen("null");
        screen.service.route("GET", "/cities", ScriptedReply::json(500, "{}"));
        screen.router().go("/services");
        QTRY_VERIFY(screen.page<ServicesPage>());
        auto *page = screen.page<ServicesPage>();
        QTRY_VERIFY(page->findChild<QAbstractButton *>("async_retry"));
        // The filters need the list of cities, so none are built while that list has failed.
        QVERIFY(!screen.filters());
        // Both replies change before the retry: the cities now succeed and the centres fail, which
        // takes the page from the first kind of failure straight to the second.
        screen.service.route("GET", "/cities", ScriptedReply::json(200, citiesJson()));
        screen.service.route("GET", "/services", ScriptedReply::json(500, "{}"));
        page->findChild<QAbstractButton *>("async_retry")->click();
        QTRY_VERIFY(screen.filters());
        QTRY_VERIFY(page->findChild<QWidget *>("async_error_message"));
        QVERIFY(!page->findChild<QAbstractButton *>("async_retry"));
        screen.service.route("GET", "/services", ScriptedReply::json(200, centersJson({{"bank", {35.7, 51.4}}})));
        // Without a retry button, the way on is another filter: the bank chip makes a new key,
        // which sends its own request and gets the good reply.
        screen.filters()->findChild<QAbstractButton *>("categoryChip_bank")->click();
        QTRY_VERIFY(screen.map());
    }

    void benefitsEmptyAndNote()
    {
        // Each pass gets a fresh Screen, so the second can't be served from the first one's cache.
        // The wait accepts either outcome, and the two comparisons then demand that exactly the
        // right one is present.
        for (const bool empty : {true, false}) {
            Screen screen("null");
            if (!empty)
                screen.service.route("GET", "/benefits",
                                     ScriptedReply::json(200, QByteArray::fromStdString(
                                                                  samples::Json::array({samples::benefit()}).dump())));
            screen.router().go("/home");
            screen.router().push("/benefits");
            QTRY_VERIFY(screen.page<BenefitsPage>());
            auto *page = screen.page<BenefitsPage>();
            QTRY_VERIFY(page->findChild<EmptyState *>() || page->findChild<QWidget *>("closingNote"));
            QCOMPARE(page->findChild<EmptyState *>() != nullptr, empty);
            QCOMPARE(page->findChild<QWidget *>("closingNote") != nullptr, !empty);
        }
    }
};

// Supplies main() with a QApplication and runs the slots. The moc file is included below because
// the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TestServicesPage)
#include "test_services_page.moc"
