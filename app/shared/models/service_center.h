#pragma once

#include "platform/json/strict_json.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace nestara {

// A service centre of the directory: a card, a details sheet and a map marker.
class ServiceCenter {
public:
    // Throws platform::json::DecodeError.
    static ServiceCenter fromJson(const platform::json::Json &json);

    // The identity that keeps its row on screen across reloads; never shown.
    std::int64_t id() const { return _id; }
    const QString &category() const { return _category; }
    const QString &name() const { return _name; }
    const QString &address() const { return _address; }
    const QString &phone() const { return _phone; }
    double lat() const { return _lat; }
    double lng() const { return _lng; }
    const QString &description() const { return _description; }
    std::int64_t priceLevel() const { return _priceLevel; }
    double rating() const { return _rating; }
    bool verified() const { return _verified; }
    const std::optional<double> &distanceKm() const { return _distanceKm; }

    bool operator==(const ServiceCenter &) const = default;

private:
    ServiceCenter() = default;

    std::int64_t _id = 0;
    QString _category;
    QString _name;
    QString _address;
    QString _phone;
    double _lat = 0;
    double _lng = 0;
    QString _description;
    std::int64_t _priceLevel = 0;
    double _rating = 0;
    bool _verified = false;
    std::optional<double> _distanceKm;
};

} // namespace nestara
