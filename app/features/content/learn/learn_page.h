#pragma once

#include "app/core/page/page.h"
#include "app/features/content/learn/learn_sections.h"
#include "app/shared/models/article.h"

#include <array>
#include <vector>

class QScrollArea;

namespace platform::widgets {
class TabView;
}

namespace nestara {

// The learn sections as tabs (click, arrow keys or a swipe), the first one chosen by the route;
// each tab lists its section's articles and is loaded when first shown.
class LearnPage : public Page {
    Q_OBJECT
public:
    explicit LearnPage(const PageContext &context, QWidget *parent = nullptr);

    platform::widgets::TabView *tabs() const { return _tabs; }

private:
    void showSection(int index);
    QWidget *articleList(std::size_t index, const std::vector<Article> &articles);

    platform::widgets::TabView *_tabs;
    std::array<QScrollArea *, learnSections.size()> _sections{};
};

} // namespace nestara
