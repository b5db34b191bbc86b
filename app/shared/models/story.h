#pragma once

#include "platform/json/strict_json.h"

#include <QString>

#include <array>
#include <cstdint>

namespace nestara {

// One family's account, shown as a story card.
class Story {
public:
    // Throws platform::json::DecodeError. `children_count` is checked although it is not kept.
    static Story fromJson(const platform::json::Json &json);

    std::int64_t id() const { return _id; }
    const QString &authorAlias() const { return _authorAlias; }
    const QString &topic() const { return _topic; }
    const QString &title() const { return _title; }
    const QString &body() const { return _body; }
    std::int64_t likes() const { return _likes; }

    bool operator==(const Story &) const = default;

private:
    Story() = default;

    std::int64_t _id = 0;
    QString _authorAlias;
    QString _topic;
    QString _title;
    QString _body;
    std::int64_t _likes = 0;
};

// A story as the story form submits it.
struct StoryDraft {
    QString authorAlias;
    QString topic;
    QString title;
    QString body;

    // Keys in the order the service documents.
    platform::json::Json toJson() const;
};

struct StoryTopic {
    const char *key;
    const char *label; // UTF-8
};

// Ordered: the topic chips and the topic drop-down follow this order.
inline constexpr std::array<StoryTopic, 5> storyTopics{{
    {"economy", "مدیریت اقتصادی"},
    {"work_balance", "تعادل کار و خانواده"},
    {"worries", "کنار آمدن با نگرانی‌ها"},
    {"housing", "مسکن"},
    {"education", "درس و خانواده"},
}};

// The Persian label, or the key itself when it is not in the table.
QString storyTopicLabel(const QString &key);

} // namespace nestara
