#pragma once

// A card of the family's own story or listing: what it is, and what became of it.

#include "app/shared/models/post_review.h"

#include "platform/widgets/card.h"

class QHBoxLayout;

namespace platform::widgets {
class ListTile;
class Text;
} // namespace platform::widgets

namespace nestara {

class TagLabel;

// The post's title and a line under it, the review's state as a chip at the end edge, and under
// them the reason when the service gave one. Buttons added with addAction stand at the end edge
// of a row below.
class OwnPostCard : public platform::widgets::Card {
    Q_OBJECT
public:
    explicit OwnPostCard(QWidget *parent = nullptr);

    void showPost(const QString &title, const QString &subtitle, const PostReview &review);
    void addAction(QWidget *action);

    platform::widgets::ListTile *tile() const { return _tile; }
    TagLabel *stateChip() const { return _state; }
    platform::widgets::Text *reasonText() const { return _reason; }

private:
    platform::widgets::ListTile *_tile;
    TagLabel *_state = nullptr;
    platform::widgets::Text *_reason;
    QHBoxLayout *_actions = nullptr;
};

} // namespace nestara
