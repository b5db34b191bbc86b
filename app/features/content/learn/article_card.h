#pragma once

#include "app/shared/models/article.h"

#include "platform/widgets/list_tile.h"

#include <cstdint>
#include <functional>

namespace nestara {

// "۷ دقیقه مطالعه"
QString readingTime(std::int64_t minutes);

// A learn article card: summary and reading time under the title.
platform::widgets::ListTile *addArticleCard(QWidget *list, const Article &article, std::function<void()> onTap);

} // namespace nestara
