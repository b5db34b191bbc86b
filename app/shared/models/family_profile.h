#pragma once

#include "platform/json/strict_json.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace nestara {

// The family's profile as the service holds it. Text values are kept as sent, whether or not the
// application has a label for them.
class FamilyProfile {
public:
    // The ten fields in the order of the encoded object; the form edits a copy of these.
    struct Fields {
        std::optional<std::int64_t> cityId;
        QString maritalStatus;
        QString stage;
        std::int64_t childrenCount = 0;
        std::int64_t monthlyIncome = 0;
        QString housingStatus;
        std::int64_t monthlyHousingCost = 0;
        QString fatherEmployment;
        QString motherEmployment;
        bool hasInsurance = false;

        bool operator==(const Fields &) const = default;
    };

    explicit FamilyProfile(Fields fields) : _fields(std::move(fields)) {}

    // Throws platform::json::DecodeError; supplies no defaults.
    static FamilyProfile fromJson(const platform::json::Json &json);
    // The profile the form starts from when the service holds none.
    static const FamilyProfile &starting();

    // All ten keys, always, in their fixed order; no city is JSON null.
    platform::json::Json toJson() const;

    const Fields &fields() const { return _fields; }
    const std::optional<std::int64_t> &cityId() const { return _fields.cityId; }
    const QString &maritalStatus() const { return _fields.maritalStatus; }
    const QString &stage() const { return _fields.stage; }
    std::int64_t childrenCount() const { return _fields.childrenCount; }
    std::int64_t monthlyIncome() const { return _fields.monthlyIncome; }
    const QString &housingStatus() const { return _fields.housingStatus; }
    std::int64_t monthlyHousingCost() const { return _fields.monthlyHousingCost; }
    const QString &fatherEmployment() const { return _fields.fatherEmployment; }
    const QString &motherEmployment() const { return _fields.motherEmployment; }
    bool hasInsurance() const { return _fields.hasInsurance; }

    bool operator==(const FamilyProfile &) const = default;

private:
    Fields _fields;
};

} // namespace nestara
