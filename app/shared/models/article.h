#pragma once

#include "platform/json/strict_json.h"

#include <QString>

#include <cstdint>

namespace nestara {

// A learning article of one section.
class Article {
public:
    // Throws platform::json::DecodeError. `id` and `stage` (text or null) are checked although
    // they are not kept.
    static Article fromJson(const platform::json::Json &json);

    const QString &section() const { return _section; }
    const QString &title() const { return _title; }
    const QString &summary() const { return _summary; }
    const QString &body() const { return _body; }
    std::int64_t readMinutes() const { return _readMinutes; }

    bool operator==(const Article &) const = default;

private:
    Article() = default;

    QString _section;
    QString _title;
    QString _summary;
    QString _body;
    std::int64_t _readMinutes = 0;
};

} // namespace nestara
