/*
 * Builds a scrolling row of filter controls and keeps them in step with a state held by the owner.
 * A press goes out through a callback; the owner answers with setState, which stores the values
 * and lets sync write them to the controls. A flag shared by setCities, sync and the city handler
 * keeps the row's own updates from being reported as choices. All three callbacks must be set,
 * because they are called without a check.
 */
#include "app/features/services/presentation/services_filters.h"

#include "app/shared/models/service_category.h"

#include "platform/widgets/chip.h"
#include "platform/widgets/dropdown.h"
#include "platform/widgets/scroll_row.h"
#include "platform/widgets/theme_scope.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace nestara {

using platform::widgets::ChoiceChip;
using platform::widgets::Dropdown;
using platform::widgets::FilterChip;

namespace {
constexpr int kCityWidth = 200;
} // namespace

ServicesFilters::ServicesFilters(Callbacks callbacks, QWidget *parent)
    : QWidget(parent), _callbacks(std::move(callbacks)), _city(new Dropdown(QStringLiteral("شهر"))),
      _lowCost(new FilterChip(QStringLiteral("کم‌هزینه"))), _all(new ChoiceChip(QStringLiteral("همه")))
{
    const auto &spacing = platform::widgets::ThemeScope::of(this).spacing;
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("filterRow"));
    auto *items = new QHBoxLayout(row);
    items->setContentsMargins(spacing.m, spacing.s, spacing.m, spacing.s);
    items->setSpacing(spacing.s);

    _city->setObjectName(QStringLiteral("cityDropdown"));
    _city->setFixedWidth(kCityWidth);
    items->addWidget(_city, 0, Qt::AlignVCenter);
    connect(_city, &Dropdown::activated, this, [this](int index) {
        // Activations raised while the row itself fills or selects the dropdown are dropped here,
        // as is an index that stands for no item.
        if (_syncing || index < 0)
            return;
        _callbacks.cityChosen(_city->itemData(index).toLongLong());
    });

    _lowCost->setObjectName(QStringLiteral("lowCostChip"));
    items->addWidget(_lowCost, 0, Qt::AlignVCenter);
    connect(_lowCost, &QAbstractButton::clicked, this, [this](bool checked) {
        // The chip knows two states only: checked asks for a limit of 1, unchecked for no limit at
        // all.
        _callbacks.priceLimitChosen(checked ? std::optional<std::int64_t>(1) : std::nullopt);
    });

    // The screen decides what is selected; a tap only reports the wish.
    _all->setObjectName(QStringLiteral("allChip"));
    // An auto-exclusive button refuses to be unchecked while it is the checked one, so sync could
    // not clear it.
    _all->setAutoExclusive(false);
    items->addWidget(_all, 0, Qt::AlignVCenter);
    connect(_all, &QAbstractButton::clicked, this, [this] {
        // The click has already toggled the chip. Putting the stored state back first means that
        // pressing the chosen chip again does not leave it unchecked.
        sync();
        _callbacks.categoryChosen(std::nullopt);
    });
    for (const auto &category : serviceCategories) {
        const QString key = QString::fromLatin1(category.key);
        auto *chip = new ChoiceChip(QString::fromUtf8(category.label));
        chip->setObjectName(QStringLiteral("categoryChip_") + key);
        chip->setIconName(QString::fromLatin1(category.icon));
        chip->setAutoExclusive(false);
        items->addWidget(chip, 0, Qt::AlignVCenter);
        connect(chip, &QAbstractButton::clicked, this, [this, key] {
            sync();
            _callbacks.categoryChosen(key);
        });
        _categories.emplace_back(key, chip);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new platform::widgets::ScrollRow(row));
}

ChoiceChip *ServicesFilters::categoryChip(const QString &key) const
{
    for (const auto &[chipKey, chip] : _categories)
        if (chipKey == key)
            return chip;
    return nullptr;
}

void ServicesFilters::setCities(const std::vector<City> &cities)
{
    // An unchanged list returns early, so the dropdown is not emptied and refilled for nothing.
    if (cities == _cities)
        return;
    _cities = cities;
    _syncing = true;
    _city->clear();
    for (const auto &city : _cities)
        _city->addItem(city.name(), QVariant::fromValue<qlonglong>(city.id()));
    _syncing = false;
    // Clearing the dropdown lost its selection; this selects the stored city again among the new
    // items.
    sync();
}

void ServicesFilters::setState(std::int64_t cityId, const std::optional<QString> &category,
                               std::optional<std::int64_t> maxPriceLevel)
{
    _cityId = cityId;
    _category = category;
    _maxPriceLevel = maxPriceLevel;
    sync();
}

void ServicesFilters::sync()
{
    _syncing = true;
    // The id is wrapped as qlonglong, the same type the items were added with, so the two variants
    // compare as equal.
    _city->setCurrentData(QVariant::fromValue<qlonglong>(_cityId));
    _lowCost->setChecked(_maxPriceLevel == 1);
    _all->setChecked(!_category.has_value());
    // An empty category equals no key, so only "all" is checked then. A key that no chip carries
    // leaves every category chip and "all" unchecked.
    for (const auto &[key, chip] : _categories)
        chip->setChecked(_category == key);
    _syncing = false;
}

} // namespace nestara
