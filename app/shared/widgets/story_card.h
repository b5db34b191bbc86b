#pragma once

#include "app/shared/models/story.h"
#include "app/shared/widgets/expandable_card.h"

#include <functional>

namespace platform::widgets {
class Button;
class Text;
} // namespace platform::widgets

namespace nestara {

// A family's story as an expandable card: title, alias and topic; expanded, the story and the
// "helpful" button with the likes it was given. Without `onLike` the button is disabled; with
// `onReport` a report button stands beside it.
class StoryCard : public ExpandableCard {
    Q_OBJECT
public:
    explicit StoryCard(const Story &story, std::function<void()> onLike = {}, std::function<void()> onReport = {},
                       QWidget *parent = nullptr);

    platform::widgets::Button *likeButton() const { return _like; }
    platform::widgets::Button *reportButton() const { return _report; }
    // The family has reported this story: the report button says so and takes no more presses.
    void showReported();
    // Shows the story's new title, alias, topic, text and likes; what the family opened stays open.
    void setStory(const Story &story);

private:
    platform::widgets::Text *_body;
    platform::widgets::Button *_like;
    platform::widgets::Button *_report;
};

} // namespace nestara
