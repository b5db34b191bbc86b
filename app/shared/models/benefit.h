#pragma once

#include "platform/json/strict_json.h"

#include <QString>

#include <cstdint>

namespace nestara {

// Support a family may claim: a loan, grant, insurance and the like. Amounts are in toman; 0 means
// none.
class Benefit {
public:
    // Throws platform::json::DecodeError. `id` and `link` are checked although they are not kept.
    static Benefit fromJson(const platform::json::Json &json);

    const QString &title() const { return _title; }
    const QString &kind() const { return _kind; }
    const QString &organization() const { return _organization; }
    const QString &description() const { return _description; }
    const QString &howToApply() const { return _howToApply; }
    std::int64_t monthlyValue() const { return _monthlyValue; }
    std::int64_t oneTimeValue() const { return _oneTimeValue; }

    bool operator==(const Benefit &) const = default;

private:
    Benefit() = default;

    QString _title;
    QString _kind;
    QString _organization;
    QString _description;
    QString _howToApply;
    std::int64_t _monthlyValue = 0;
    std::int64_t _oneTimeValue = 0;
};

} // namespace nestara
