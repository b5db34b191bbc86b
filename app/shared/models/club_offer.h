#pragma once

#include "platform/json/strict_json.h"

#include <QString>

#include <cstdint>

namespace nestara {

// A discount of a club partner, open to families with at least `minChildren` children.
class ClubOffer {
public:
    // Throws platform::json::DecodeError. `id` and `description` are checked although they are
    // not kept.
    static ClubOffer fromJson(const platform::json::Json &json);

    const QString &partner() const { return _partner; }
    const QString &category() const { return _category; }
    const QString &title() const { return _title; }
    std::int64_t discountPercent() const { return _discountPercent; }
    std::int64_t minChildren() const { return _minChildren; }

    bool operator==(const ClubOffer &) const = default;

private:
    ClubOffer() = default;

    QString _partner;
    QString _category;
    QString _title;
    std::int64_t _discountPercent = 0;
    std::int64_t _minChildren = 0;
};

} // namespace nestara
