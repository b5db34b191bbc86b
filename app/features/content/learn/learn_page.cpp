#include "app/features/content/learn/learn_page.h"

#include "app/core/router/app_router.h"
#include "app/features/content/common/content_column.h"
#include "app/features/content/common/content_tiles.h"
#include "app/features/content/learn/article_card.h"
#include "app/features/content/learn/learn_data.h"
#include "app/shared/widgets/async_view.h"

#include "platform/widgets/tab_view.h"

#include <QScrollArea>

namespace nestara {

using namespace platform::widgets;

LearnPage::LearnPage(const PageContext &context, QWidget *parent)
    : Page(context,
           PageOptions{.title = QStringLiteral("آموزش و مشاوره"), .back = Back::Pop, .backFallback = routes::kHome,
                       // The tabs and their lists span the page; each list centres its own column.
                       .contentWidth = kFullContentWidth, .scrolls = false},
           parent),
      _tabs(new TabView)
{
    _tabs->setObjectName(QStringLiteral("learnTabs"));
    for (std::size_t i = 0; i < learnSections.size(); ++i) {
        auto *scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("section_") + QLatin1String(learnSections[i].key));
        scroll->setAccessibleName(QString::fromUtf8(learnSections[i].label));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->viewport()->setAutoFillBackground(false);
        _sections[i] = scroll;
        _tabs->addTab(scroll, QString::fromUtf8(learnSections[i].label));
    }
    connect(_tabs, &TabView::currentChanged, this, &LearnPage::showSection);
    addFillingSection(_tabs);
    // Chosen once, when the page opens; an unknown section opens the first tab.
    const int first = learnSectionIndex(learnSectionFrom(route()));
    _tabs->setCurrentIndex(first);
    showSection(first);
}

// A section's list is made the first time its tab shows, so opening the page asks for one section.
void LearnPage::showSection(int index)
{
    QScrollArea *scroll = _sections.at(std::size_t(index));
    if (scroll->widget())
        return;
    const QString section = QLatin1String(learnSections[std::size_t(index)].key);
    auto *list = new AsyncView<std::vector<Article>>(
        [this, index](const std::vector<Article> &articles) { return articleList(std::size_t(index), articles); },
        [this, section] { container().invalidate(articlesProvider(section)); });
    list->setObjectName(QStringLiteral("article_list_") + section);
    list->bind(container(), articlesProvider(section));
    list->setAutoFillBackground(false);
    scroll->setWidget(list);
}

// The section's description, its articles, then (in the first two sections) the counselling card.
QWidget *LearnPage::articleList(std::size_t index, const std::vector<Article> &articles)
{
    const LearnSection &section = learnSections[index];
    ContentColumn column(ContentColumn::Inset::Own);
    column.add(namedText(QString::fromUtf8(section.description), &TextTheme::bodyMedium, "section_description"));
    column.addSpace(ThemeScope::of(column.widget()).spacing.xs);
    for (const Article &article : articles)
        addArticleCard(column.widget(), article, [this, article] { router().push(routes::kArticle, article); })
            ->setObjectName(QStringLiteral("articleCard"));
    if (section.offersCounselling) {
        // Replaces the location: the learn page leaves the stack for the services branch.
        ListTile *tile = addTileCard(column.widget(), QStringLiteral("مراکز مشاوره معتبر"),
                                     QStringLiteral("مشاوران تأییدشده شهر شما روی نقشه"), 2,
                                     [this] { router().go(servicesLocation(QStringLiteral("counseling"))); });
        tile->setObjectName(QStringLiteral("counselling"));
        tile->setLeadingIcon(QStringLiteral("psychology"));
    }
    return column.finish();
}

} // namespace nestara
