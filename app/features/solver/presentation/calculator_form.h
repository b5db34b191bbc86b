#pragma once

#include "app/shared/models/calculation_request.h"
#include "app/shared/models/city.h"
#include "app/shared/models/family_profile.h"

#include <QWidget>

#include <optional>
#include <vector>

class QVBoxLayout;

namespace platform::widgets {
class Button;
class Dropdown;
class TextField;
} // namespace platform::widgets

namespace nestara {

class CounterRow;

// The calculator's inputs, started once from the profile (or the defaults without one), its
// button, and the place where the latest result is shown. Nothing entered here is saved.
class CalculatorForm : public QWidget {
    Q_OBJECT
public:
    CalculatorForm(const std::vector<City> &cities, const std::optional<FamilyProfile> &profile, QWidget *parent = nullptr);

    // The request as the entries stand; number fields that do not read as a number count as 0.
    CalculationRequest request() const;
    platform::widgets::Button *calculateButton() const { return _calculate; }
    // Replaces the result shown (if any) with `view`.
    void showResult(QWidget *view);
    QWidget *result() const { return _result; }

private:
    std::optional<std::int64_t> _cityId;
    platform::widgets::Dropdown *_city;
    platform::widgets::TextField *_income;
    platform::widgets::Dropdown *_housing;
    platform::widgets::TextField *_housingCost;
    platform::widgets::Dropdown *_motherJob;
    CounterRow *_current;
    CounterRow *_planned;
    platform::widgets::Button *_calculate;
    QVBoxLayout *_column;
    QWidget *_result = nullptr;
};

} // namespace nestara
