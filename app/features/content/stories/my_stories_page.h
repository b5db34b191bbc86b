#pragma once

#include "app/core/page/page.h"
#include "app/shared/models/post_review.h"
#include "app/shared/models/story.h"

namespace nestara {

template <typename T>
class Feed;

// "داستان‌های من": the family's own stories, newest first, each with what became of it and why.
class MyStoriesPage : public Page {
    Q_OBJECT
public:
    explicit MyStoriesPage(const PageContext &context, QWidget *parent = nullptr);

private:
    Feed<OwnPost<Story>> *_feed;
};

} // namespace nestara
