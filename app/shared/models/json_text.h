#pragma once

// Text members of the service's JSON, read strictly and held as QString (UTF-8 on the wire).

#include "platform/json/strict_json.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// An array member whose elements must all be text.
inline std::vector<QString> requireTextList(const platform::json::Json &object, std::string_view key)
{
    std::vector<QString> texts;
    for (const std::string &text : platform::json::requireStringList(object, key))
        texts.push_back(QString::fromStdString(text));
    return texts;
}

// A member the screens only print (a membership number, an order, a percentage): text as it is,
// a number in its JSON form. Absent, null and any other type fail.
inline QString requirePrintable(const platform::json::Json &object, std::string_view key)
{
    const platform::json::Json &value = platform::json::requireMember(object, key);
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (!value.is_number())
        throw platform::json::DecodeError("member \"" + std::string(key) + "\": expected text or a number");
    return QString::fromStdString(value.dump());
}

inline platform::json::Json jsonText(const QString &text) { return platform::json::Json(text.toStdString()); }

} // namespace nestara
