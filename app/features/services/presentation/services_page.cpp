/*
 * Shows one city's service centres on a map or in a list, under a row of filters. Category, city
 * and price limit form a key; each change stores its field and calls refresh, which replaces the
 * centres view only when the key differs from the shown one. The cities come first: buildBody
 * makes the filters and an empty slot, and refresh does nothing until both exist. The widgets made
 * later are held by QPointer, which turns null when a rebuild deletes them.
 */
#include "app/features/services/presentation/services_page.h"

#include "app/core/router/app_router.h"
#include "app/core/theme/app_theme.h"
#include "app/features/family/data/family_repository.h"
#include "app/features/services/data/services_providers.h"
#include "app/features/services/presentation/card_column.h"
#include "app/features/services/presentation/services_filters.h"
#include "app/features/services/presentation/services_map.h"
#include "app/shared/widgets/async_view.h"
#include "app/shared/widgets/category_color.h"
#include "app/shared/widgets/service_tile.h"

#include "platform/map/map_view.h"
#include "platform/widgets/button.h"
#include "platform/widgets/theme_scope.h"

#include <QVBoxLayout>

namespace nestara {

using platform::state::AsyncValue;
using platform::widgets::IconButton;

namespace {
// The toggle names the mode a press leads to, not the current one. The page starts in map mode, so
// the button starts with the list icon and this text.
const QString kShowList = QStringLiteral("نمایش فهرست");
const QString kShowMap = QStringLiteral("نمایش نقشه");
} // namespace

ServicesPage::ServicesPage(const PageContext &context, QWidget *parent)
    // The map takes the whole width: no reading column here.
    : Page(context, PageOptions{.title = QStringLiteral("نقشه خدمات خانواده"), .contentWidth = kFullContentWidth,
                                .scrolls = false},
           parent),
      _toggle(new IconButton(QStringLiteral("list"), kShowList))
{
    _category = routeCategory();
    // The route's category is remembered apart from the chosen one, so queryChanged can tell a new
    // route from a choice the user made in the filters.
    _routeCategory = _category;

    auto *benefits = new IconButton(QStringLiteral("volunteer_activism"), QStringLiteral("حمایت‌ها و تسهیلات"));
    benefits->setObjectName(QStringLiteral("benefitsAction"));
    connect(benefits, &QAbstractButton::clicked, this, [this] { router().push(routes::kBenefits); });
    addTopAction(benefits);
    _toggle->setObjectName(QStringLiteral("modeToggle"));
    connect(_toggle, &QAbstractButton::clicked, this, [this] { setMapMode(!_mapMode); });
    addTopAction(_toggle);

    auto *cities = new AsyncView<std::vector<City>>(
        [this](const std::vector<City> &list) { return buildBody(list); },
        [this] { container().invalidate(citiesProvider); });
    cities->setObjectName(QStringLiteral("citiesView"));
    addFillingSection(cities);
    cities->bind(container(), citiesProvider);

    // A city the family had keeps counting while the current city reloads or fails.
    watch(currentCityProvider, [this](const AsyncValue<std::optional<City>> &current) {
        // Without a value the last known city stays. A value may also be an empty optional, which
        // clears it, and the choice then falls to the first city of the list.
        if (current.hasValue())
            _currentCity = current.value();
        refresh();
    });
}

std::optional<QString> ServicesPage::routeCategory() const
{
    return route().queryValue(QStringLiteral("category"));
}

// A new category in the route replaces the chosen one; the same route leaves the user's choice.
void ServicesPage::queryChanged()
{
    const auto category = routeCategory();
    if (category == _routeCategory)
        return;
    _routeCategory = category;
    _category = category;
    refresh();
}

const City *ServicesPage::selectedCity() const
{
    if (_cities.empty())
        return nullptr;
    // The user's choice comes before the family's city. With neither, or with an id that is not in
    // the list, the first city is taken: a target of 9 among cities 2 and 4 gives city 2.
    const std::optional<std::int64_t> target =
        _chosenCity ? _chosenCity : (_currentCity ? std::optional<std::int64_t>(_currentCity->id()) : std::nullopt);
    for (const auto &city : _cities)
        if (target && city.id() == *target)
            return &city;
    // The pointer leads into _cities, so it must not be kept past the next buildBody, which
    // assigns that vector anew.
    return &_cities.front();
}

std::optional<ServicesKey> ServicesPage::currentKey() const
{
    const City *city = selectedCity();
    if (!city)
        return std::nullopt;
    // The city is the one really selected, which may be a fallback, so the key and the dropdown
    // agree even before the user chooses anything.
    return ServicesKey{_category, city->id(), _priceLimit};
}

QWidget *ServicesPage::buildBody(const std::vector<City> &cities)
{
    _cities = cities;
    // The new body has an empty slot. Forgetting the shown key makes the next refresh fill it even
    // though the filters have not changed.
    _shownKey.reset();
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (cities.empty()) {
        // Nothing to select: the service knows no city yet.
        column->addWidget(new EmptyState(QStringLiteral("هنوز شهری برای نمایش خدمات ثبت نشده است."),
                                         QStringLiteral("location_off")));
        return body;
    }
    _filters = new ServicesFilters({
        [this](std::int64_t cityId) {
            // Each callback stores its value before refresh, because refresh computes the key from
            // these fields and hands the result back to the filters.
            _chosenCity = cityId;
            refresh();
        },
        [this](std::optional<QString> category) {
            _category = std::move(category);
            refresh();
        },
        [this](std::optional<std::int64_t> limit) {
            _priceLimit = limit;
            refresh();
        },
    });
    _filters->setCities(cities);
    column->addWidget(_filters);
    _centersSlot = new QWidget;
    auto *slotLayout = new QVBoxLayout(_centersSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_centersSlot, 1);
    // The refresh is queued so that it runs from the event loop, after this builder has returned
    // the body to its caller.
    QMetaObject::invokeMethod(this, &ServicesPage::refresh, Qt::QueuedConnection);
    return body;
}

// Shows the filters' state and, for a new key, a fresh view over that key's centres.
void ServicesPage::refresh()
{
    const auto key = currentKey();
    if (!key || !_filters || !_centersSlot)
        return;
    // The filters are updated even when the key is unchanged, so the controls show the state in
    // force before the early return below.
    _filters->setState(key->cityId, key->category, key->maxPriceLevel);
    // An equal key alone is not enough: the view may have been deleted along with an older body,
    // and then it has to be made again.
    if (_shownKey == key && _centersView)
        return;
    _shownKey = key;
    // The old view goes at once, so the slot never holds two. Deleting it also clears the
    // QPointer, and deleting null on the first run does nothing.
    delete _centersView;
    auto *view = new AsyncView<std::vector<ServiceCenter>>(
        [this](const std::vector<ServiceCenter> &centers) { return buildCenters(centers); });
    view->setObjectName(QStringLiteral("centersView"));
    _centersView = view;
    _centersSlot->layout()->addWidget(view);
    view->bind(container(), servicesProvider(*key));
}

QWidget *ServicesPage::buildCenters(const std::vector<ServiceCenter> &centers)
{
    if (centers.empty())
        return new EmptyState(QStringLiteral("خدمتی با این فیلترها پیدا نشد."), QStringLiteral("inbox"));
    // The city is present here because refresh makes the view that calls this only for a key, and
    // there is no key without a city.
    if (_mapMode)
        return buildMap(*selectedCity(), centers);

    // A reload of the same filters updates the list in place.
    if (!_centersList)
        _centersList = centresList();
    _centersList->setItems(centers);
    return _centersList;
}

QWidget *ServicesPage::buildMap(const City &city, const std::vector<ServiceCenter> &centers)
{
    // The colour is looked up on each call instead of being stored, so markers drawn again after a
    // theme change get the accents of the new theme.
    auto fill = [this](const QString &category) {
        return AppStyle::of(this).accent(categoryColor(category)).toQColor();
    };
    auto *map = new ServicesMap(container().read(tileSourceProvider).get(), city, fill);
    // The same city keeps the camera where the user left it; another city starts at its centre.
    if (_camera && _camera->cityId == city.id())
        map->map()->setCamera(_camera->center, _camera->zoom);
    else
        _camera = Camera{city.id(), {city.lat(), city.lng()}, ServicesMap::kCityZoom};
    // Connected after the saved camera is applied, so only later movements are recorded. The
    // city's id is copied into the handler and stored with the position, which keeps one city's
    // camera from being used for another.
    connect(map->map(), &platform::map::MapView::cameraChanged, this, [this, map, id = city.id()] {
        _camera = Camera{id, map->map()->center(), map->map()->zoom()};
    });
    connect(map, &ServicesMap::centerActivated, this,
            [this](const ServiceCenter &center) { showServiceDetails(this, center); });
    map->setCenters(centers);
    return map;
}

void ServicesPage::setMapMode(bool map)
{
    _mapMode = map;
    _toggle->setIconName(map ? QStringLiteral("list") : QStringLiteral("map"));
    _toggle->setToolTip(map ? kShowList : kShowMap);
    _toggle->setAccessibleName(map ? kShowList : kShowMap);
    _shownKey.reset(); // the same centres, drawn the other way
    // The camera lives in the page and not in the map, so switching to the list and back returns
    // to the same place although the map widget is new.
    refresh();
}

} // namespace nestara
