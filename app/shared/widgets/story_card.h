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
// "helpful" button with the likes it was given. Without `onLike` the button is disabled.
class StoryCard : public ExpandableCard {
    Q_OBJECT
public:
    explicit StoryCard(const Story &story, std::function<void()> onLike = {}, QWidget *parent = nullptr);

    platform::widgets::Button *likeButton() const { return _like; }
    // Shows the story's new title, alias, topic, text and likes; what the family opened stays open.
    void setStory(const Story &story);

private:
    platform::widgets::Text *_body;
    platform::widgets::Button *_like;
};

} // namespace nestara
