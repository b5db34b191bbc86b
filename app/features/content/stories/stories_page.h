#pragma once

#include "app/core/page/page.h"

#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace platform::widgets {
class Chip;
}

namespace nestara {

class Story;
class StoryCard;
template <typename T>
class Feed;

// Families' published stories by topic (the route's "topic" chooses the first), each with its
// like; the floating button opens the form for the family's own story.
class StoriesPage : public Page {
    Q_OBJECT
public:
    explicit StoriesPage(const PageContext &context, QWidget *parent = nullptr);

    const std::optional<QString> &topic() const { return _topic; }
    // Sends one like for the story; a second press while it is under way is ignored.
    void like(std::int64_t storyId);
    // Opens the report sheet of the story shown with this id.
    void report(std::int64_t storyId);

private:
    void showTopic(std::optional<QString> topic);
    StoryCard *storyCard(const Story &story);
    QCoro::Task<> sendLike(ActionScope &scope, std::int64_t storyId);

    std::optional<QString> _topic;
    std::vector<std::pair<std::optional<QString>, platform::widgets::Chip *>> _chips;
    Feed<Story> *_feed;
    std::set<std::int64_t> _reported; // this visit's reports, kept across topics and reloads
};

} // namespace nestara
