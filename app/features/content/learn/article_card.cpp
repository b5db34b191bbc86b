/*
 * Builds the list row for an article and the reading-time text, which the article page reuses so
 * that both show the same wording.
 */
#include "app/features/content/learn/article_card.h"

#include "app/core/utils/format.h"
#include "app/features/content/common/content_tiles.h"

namespace nestara {

using namespace platform::widgets;

QString readingTime(std::int64_t minutes) { return toPersianDigits(minutes) + QStringLiteral(" دقیقه مطالعه"); }

ListTile *addArticleCard(QWidget *list, const Article &article, std::function<void()> onTap)
{
    // Summary and reading time travel as one string; the newline keeps them on separate lines.
    ListTile *tile = addTileCard(list, article.title(), article.summary() + u'\n' + readingTime(article.readMinutes()),
                                 3, std::move(onTap));
    tile->setLeadingIcon(QStringLiteral("article"));
    return tile;
}

} // namespace nestara
