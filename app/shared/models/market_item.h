#pragma once

#include "platform/json/strict_json.h"

#include <QString>

#include <cstdint>

namespace nestara {

// A listing of the family marketplace.
class MarketItem {
public:
    // Throws platform::json::DecodeError. `city_id` and `condition` are checked although they
    // are not kept.
    static MarketItem fromJson(const platform::json::Json &json);

    // The identity that keeps its row on screen across reloads; never shown.
    std::int64_t id() const { return _id; }
    const QString &title() const { return _title; }
    const QString &description() const { return _description; }
    const QString &category() const { return _category; }
    const QString &mode() const { return _mode; }
    std::int64_t price() const { return _price; }
    const QString &contact() const { return _contact; }

    bool operator==(const MarketItem &) const = default;

private:
    MarketItem() = default;

    std::int64_t _id = 0;
    QString _title;
    QString _description;
    QString _category;
    QString _mode;
    std::int64_t _price = 0;
    QString _contact;
};

// A new listing as the listing form posts it.
struct MarketItemDraft {
    std::int64_t cityId = 0;
    QString title;
    QString description;
    QString category;
    QString condition;
    QString mode;
    std::int64_t price = 0;
    QString contact;

    // Keys in the order the service documents.
    platform::json::Json toJson() const;
};

} // namespace nestara
