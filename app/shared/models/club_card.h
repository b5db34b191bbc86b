#pragma once

#include "platform/json/strict_json.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace nestara {

// The family's club membership card.
class ClubCard {
public:
    // Throws platform::json::DecodeError. `name` may be text, null or absent; `member_id` and
    // `verify_code` may be text or numbers and are kept as printed.
    static ClubCard fromJson(const platform::json::Json &json);

    // The family name printed on the card; none when the service has none.
    const std::optional<QString> &name() const { return _name; }
    std::int64_t childrenCount() const { return _childrenCount; }
    const QString &level() const { return _level; }
    const QString &memberId() const { return _memberId; }
    const QString &verifyCode() const { return _verifyCode; }

    bool operator==(const ClubCard &) const = default;

private:
    ClubCard() = default;

    std::optional<QString> _name;
    std::int64_t _childrenCount = 0;
    QString _level;
    QString _memberId;
    QString _verifyCode;
};

} // namespace nestara
