#pragma once

#include "app/shared/models/city.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace platform::widgets {
class ChoiceChip;
class Dropdown;
class FilterChip;
} // namespace platform::widgets

namespace nestara {

// The filter row of the services screen: city, low cost, "all" and one chip per category. It shows
// the state it is given and reports what the user chose; the screen owns the state.
class ServicesFilters : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(std::int64_t cityId)> cityChosen;
        std::function<void(std::optional<QString> category)> categoryChosen;
        std::function<void(std::optional<std::int64_t> maxPriceLevel)> priceLimitChosen;
    };

    explicit ServicesFilters(Callbacks callbacks, QWidget *parent = nullptr);

    void setCities(const std::vector<City> &cities);
    void setState(std::int64_t cityId, const std::optional<QString> &category, std::optional<std::int64_t> maxPriceLevel);

    platform::widgets::Dropdown *cityDropdown() const { return _city; }
    platform::widgets::FilterChip *lowCostChip() const { return _lowCost; }
    platform::widgets::ChoiceChip *allChip() const { return _all; }
    // The chip of a category key, or nullptr.
    platform::widgets::ChoiceChip *categoryChip(const QString &key) const;

private:
    void sync();

    Callbacks _callbacks;
    platform::widgets::Dropdown *_city;
    platform::widgets::FilterChip *_lowCost;
    platform::widgets::ChoiceChip *_all;
    std::vector<std::pair<QString, platform::widgets::ChoiceChip *>> _categories;
    std::vector<City> _cities;
    std::int64_t _cityId = 0;
    std::optional<QString> _category;
    std::optional<std::int64_t> _maxPriceLevel;
    bool _syncing = false;
};

} // namespace nestara
