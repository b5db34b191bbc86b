#pragma once

#include "app/core/page/page.h"

namespace nestara {

class StoriesView;

// Families' published stories by topic (the route's "topic" chooses the first), each with its
// like; the floating button opens the form for the family's own story.
class StoriesPage : public Page {
    Q_OBJECT
public:
    explicit StoriesPage(const PageContext &context, QWidget *parent = nullptr);

    StoriesView *stories() const { return _stories; }

private:
    StoriesView *_stories;
};

} // namespace nestara
