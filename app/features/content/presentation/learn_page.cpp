#include "app/features/content/presentation/learn_page.h"

#include "app/core/router/app_router.h"
#include "app/features/content/presentation/content_views.h"

#include "platform/widgets/tab_view.h"

#include <QScrollArea>

namespace nestara {

LearnPage::LearnPage(const PageContext &context, QWidget *parent)
    : Page(context,
           PageOptions{.title = QStringLiteral("آموزش و مشاوره"), .back = Back::Pop, .backFallback = routes::kHome,
                       // The tabs and their lists span the page; each list centres its own column.
                       .contentWidth = kFullContentWidth, .scrolls = false},
           parent),
      _tabs(new platform::widgets::TabView)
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
    connect(_tabs, &platform::widgets::TabView::currentChanged, this, &LearnPage::showSection);
    addBodyWidget(_tabs, 1);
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
    auto *list = new ArticleListView(
        container(), QLatin1String(learnSections[std::size_t(index)].key),
        [this](const Article &article) { router().push(routes::kArticle, article); },
        // Replaces the location: the learn page leaves the stack for the services branch.
        [this] { router().go(routes::kServices + QStringLiteral("?category=counseling")); });
    list->setAutoFillBackground(false);
    scroll->setWidget(list);
}

} // namespace nestara
