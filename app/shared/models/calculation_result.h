#pragma once

#include "app/shared/models/benefit.h"

#include "platform/json/strict_json.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace nestara {

// One line of the monthly cost breakdown.
class CostLine {
public:
    // Throws platform::json::DecodeError. `monthly` may be any number.
    static CostLine fromJson(const platform::json::Json &json);

    const QString &title() const { return _title; }
    double monthly() const { return _monthly; }

    bool operator==(const CostLine &) const = default;

private:
    CostLine() = default;

    QString _title;
    double _monthly = 0;
};

// What the service's support calculation answers. Amounts are in toman.
class CalculationResult {
public:
    // Throws platform::json::DecodeError; every key is required and one bad element of any list
    // fails the whole result. `share_of_income_percent` may be text or a number and is kept as
    // printed.
    static CalculationResult fromJson(const platform::json::Json &json);

    std::int64_t grossMonthlyCost() const { return _grossMonthlyCost; }
    std::int64_t supportMonthlyValue() const { return _supportMonthlyValue; }
    double netMonthlyCost() const { return _netMonthlyCost; }
    const QString &shareOfIncomePercent() const { return _shareOfIncomePercent; }
    const std::vector<CostLine> &lines() const { return _lines; }
    double oneTimeCosts() const { return _oneTimeCosts; }
    double oneTimeSupport() const { return _oneTimeSupport; }
    const std::vector<QString> &tips() const { return _tips; }
    const std::vector<Benefit> &benefits() const { return _benefits; }

    bool operator==(const CalculationResult &) const = default;

private:
    CalculationResult() = default;

    std::int64_t _grossMonthlyCost = 0;
    std::int64_t _supportMonthlyValue = 0;
    double _netMonthlyCost = 0;
    QString _shareOfIncomePercent;
    std::vector<CostLine> _lines;
    double _oneTimeCosts = 0;
    double _oneTimeSupport = 0;
    std::vector<QString> _tips;
    std::vector<Benefit> _benefits;
};

} // namespace nestara
