#pragma once

#include "platform/json/strict_json.h"

#include <QString>

namespace nestara {

// A barrier the family can pick on the solver screen: `key` goes back to the service, `title` is
// shown.
class BarrierOption {
public:
    // Throws platform::json::DecodeError.
    static BarrierOption fromJson(const platform::json::Json &json);

    const QString &key() const { return _key; }
    const QString &title() const { return _title; }

    bool operator==(const BarrierOption &) const = default;

private:
    BarrierOption(QString key, QString title) : _key(std::move(key)), _title(std::move(title)) {}

    QString _key;
    QString _title;
};

} // namespace nestara
