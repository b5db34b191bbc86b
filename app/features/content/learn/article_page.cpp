/*
 * Builds the reading view of one article from the object attached to the route, without a fetch of
 * its own. The constructor hands that article to showArticle, which stacks its texts in a single
 * section, or adds an empty state instead. Nothing is watched, so the content is settled once the
 * page is constructed.
 */
#include "app/features/content/learn/article_page.h"

#include "app/core/router/app_router.h"
#include "app/features/content/common/content_tiles.h"
#include "app/features/content/learn/article_card.h"
#include "app/shared/models/article.h"
#include "app/shared/widgets/async_view.h"

#include "platform/widgets/text.h"
#include "platform/widgets/theme_scope.h"

#include <QVBoxLayout>

namespace nestara {

using platform::widgets::Text;
using platform::widgets::TextTheme;

namespace {
constexpr qreal kBodyLineHeight = 1.8;
} // namespace

ArticlePage::ArticlePage(const PageContext &context, QWidget *parent)
    : Page(context, PageOptions{.back = Back::Pop, .backFallback = routes::kLearn}, parent)
{
    if (const Article *article = extra<Article>())
        showArticle(*article);
    else // every caller hands the article over; a bare location has nothing to show
        addSection(new EmptyState(QStringLiteral("مقاله‌ای برای نمایش نیست."), QStringLiteral("article")));
    addBodyStretch();
}

void ArticlePage::showArticle(const Article &article)
{
    const auto &spacing = platform::widgets::ThemeScope::of(this).spacing;
    // Made without a parent: the layout set on it adopts the texts, and addSection puts the whole
    // column into the page.
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    // The frame insets by l; the article reads with a little more room.
    layout->setContentsMargins(spacing.xs, spacing.xs, spacing.xs, spacing.xs);
    // With no automatic spacing, the gaps are exactly the s and l added by hand below.
    layout->setSpacing(0);
    layout->addWidget(namedText(article.title(), &TextTheme::headlineSmall, "articleTitle"));
    layout->addSpacing(spacing.s);
    layout->addWidget(namedText(readingTime(article.readMinutes()), &TextTheme::bodySmall, "readingTime"));
    layout->addSpacing(spacing.l);
    Text *body = namedText(article.body(), &TextTheme::bodyLarge, "articleBody");
    body->setLineHeight(kBodyLineHeight);
    layout->addWidget(body);
    addSection(column);
}

} // namespace nestara
