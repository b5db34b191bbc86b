#pragma once

#include "app/core/page/page.h"
#include "app/features/services/data/services_repository.h"
#include "app/shared/models/city.h"

#include "platform/map/web_mercator.h"
#include "platform/state/async_value.h"

#include <QPointer>

#include <cstdint>
#include <optional>
#include <vector>

namespace platform::widgets {
class IconButton;
}

namespace nestara {

template <typename T>
class CardList;

class ServicesFilters;
class ServicesMap;

// The service centres of one city, filtered by category and cost, on a map or as a list.
class ServicesPage : public Page {
    Q_OBJECT
public:
    explicit ServicesPage(const PageContext &context, QWidget *parent = nullptr);

    // The key the centres are shown for, once the cities are loaded.
    std::optional<ServicesKey> currentKey() const;
    bool isMapMode() const { return _mapMode; }

protected:
    void queryChanged() override;

private:
    struct Camera {
        std::int64_t cityId = 0;
        platform::map::GeoPoint center;
        double zoom = 0;
    };

    std::optional<QString> routeCategory() const;
    const City *selectedCity() const;
    QWidget *buildBody(const std::vector<City> &cities);
    void refresh();
    QWidget *buildCenters(const std::vector<ServiceCenter> &centers);
    QWidget *buildMap(const City &city, const std::vector<ServiceCenter> &centers);
    void setMapMode(bool map);

    // State of the screen, kept while the branch lives.
    std::optional<QString> _category;
    std::optional<QString> _routeCategory;
    std::optional<std::int64_t> _chosenCity;
    std::optional<std::int64_t> _priceLimit;
    bool _mapMode = true;
    std::optional<Camera> _camera; // where the user left the map of the selected city

    std::vector<City> _cities;
    std::optional<City> _currentCity; // the family's city, the last one known
    std::optional<ServicesKey> _shownKey;
    platform::widgets::IconButton *_toggle;
    QPointer<ServicesFilters> _filters;
    QPointer<QWidget> _centersSlot;
    QPointer<QWidget> _centersView;
    QPointer<CardList<ServiceCenter>> _centersList;
};

} // namespace nestara
