#pragma once

// What became of a family's own story or listing, and what a family sends to report another's.

#include "app/shared/models/key_label.h"

#include "platform/json/strict_json.h"

#include <QString>

#include <array>
#include <optional>

namespace nestara {

enum class PostState { Pending, Published, Rejected, Hidden };

struct PostReview {
    PostState state = PostState::Pending;
    std::optional<QString> reason; // none when the service gave none

    // Reads `state` and `reason` of a story or listing object. A story's "approved" and a
    // listing's "published" are one state to the family. Throws platform::json::DecodeError.
    static PostReview fromJson(const platform::json::Json &json);
    bool operator==(const PostReview &) const = default;
};

// "در انتظار بررسی", "منتشر شده", "رد شده", "پنهان شده".
QString postStateLabel(PostState state);

// One of the family's own posts with its review.
template <typename Post>
struct OwnPost {
    Post post;
    PostReview review;

    template <typename Decode>
    static OwnPost fromJson(const platform::json::Json &json, Decode &&decode)
    {
        return OwnPost{decode(json), PostReview::fromJson(json)};
    }
    bool operator==(const OwnPost &) const = default;
};

// The report categories in the order the sheet offers them.
inline constexpr std::array<KeyLabel, 5> reportCategories{{
    {"spam", "تبلیغ یا پیام ناخواسته"},
    {"scam", "کلاهبرداری"},
    {"offensive", "توهین‌آمیز"},
    {"private_information", "اطلاعات خصوصی دیگران"},
    {"other", "دلیل دیگر"},
}};

inline constexpr int kReportCommentMaxLength = 500;
// What the report button of an item the family has reported says instead.
inline const QString kReportedLabel = QStringLiteral("گزارش شد");

// A report as the report sheet sends it.
struct ReportDraft {
    QString category;
    QString comment; // trimmed; left out of the body when empty

    platform::json::Json toJson() const;
};

} // namespace nestara
