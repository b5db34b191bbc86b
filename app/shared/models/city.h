#pragma once

#include "platform/json/strict_json.h"

#include <QString>

#include <cstdint>

namespace nestara {

// A city on the service: matched against the profile's city and centring the services map.
class City {
public:
    // Throws platform::json::DecodeError. `province` must be text although it is not kept.
    static City fromJson(const platform::json::Json &json);

    std::int64_t id() const { return _id; }
    const QString &name() const { return _name; }
    double lat() const { return _lat; }
    double lng() const { return _lng; }

    bool operator==(const City &) const = default;

private:
    City(std::int64_t id, QString name, double lat, double lng) : _id(id), _name(std::move(name)), _lat(lat), _lng(lng) {}

    std::int64_t _id;
    QString _name;
    double _lat;
    double _lng;
};

} // namespace nestara
