#pragma once

// Text members of the service's JSON, read strictly and held as QString (UTF-8 on the wire).

#include "platform/json/strict_json.h"

#include <QString>

#include <optional>
#include <string_view>

namespace nestara {

inline QString requireText(const platform::json::Json &object, std::string_view key)
{
    return QString::fromStdString(platform::json::requireString(object, key));
}

// Absent and null both read as none.
inline std::optional<QString> optionalText(const platform::json::Json &object, std::string_view key)
{
    if (auto text = platform::json::optionalString(object, key))
        return QString::fromStdString(*text);
    return std::nullopt;
}

inline platform::json::Json jsonText(const QString &text) { return platform::json::Json(text.toStdString()); }

} // namespace nestara
