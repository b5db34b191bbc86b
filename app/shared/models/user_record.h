#pragma once

#include "platform/json/strict_json.h"

#include <QString>

#include <optional>

namespace nestara {

// The signed-in user as the service knows them; only what the screens show is kept.
class UserRecord {
public:
    // Throws platform::json::DecodeError when the reply is not an object or `name` is neither
    // text, null nor absent.
    static UserRecord fromJson(const platform::json::Json &json);

    // None until the user has given a name.
    const std::optional<QString> &name() const { return _name; }

    bool operator==(const UserRecord &) const = default;

private:
    UserRecord() = default;

    std::optional<QString> _name;
};

} // namespace nestara
