#include "tools/snap/gallery_page.h"

#include "platform/widgets/text.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace nestara::snap {

using namespace platform::widgets;

std::unique_ptr<QWidget> buildGalleryPage(const QString &title, int columns,
                                          const std::function<std::vector<GallerySection>(QWidget *)> &sections)
{
    auto page = std::make_unique<QWidget>();
    page->setObjectName(QStringLiteral("gallery"));
    page->setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(page.get());
    outer->setContentsMargins(32, 24, 32, 32);
    outer->setSpacing(16);
    auto *heading = new Text(title, &TextTheme::headlineSmall, page.get());
    outer->addWidget(heading);
    auto *row = new QHBoxLayout;
    row->setSpacing(28);
    outer->addLayout(row, 1);
    std::vector<QVBoxLayout *> columnLayouts;
    for (int i = 0; i < columns; ++i) {
        auto *c = new QVBoxLayout;
        c->setSpacing(6);
        row->addLayout(c, 1);
        columnLayouts.push_back(c);
    }
    // Sections go to the column with the least estimated height so far.
    std::vector<int> heights(size_t(columns), 0);
    for (const GallerySection &section : sections(page.get())) {
        const size_t target = size_t(std::min_element(heights.begin(), heights.end()) - heights.begin());
        auto *name = new Text(section.title, &TextTheme::titleMedium, page.get());
        name->setContentsMargins(4, 0, 4, 0);
        columnLayouts[target]->addSpacing(heights[target] ? 14 : 0);
        columnLayouts[target]->addWidget(name);
        section.body->setParent(page.get());
        columnLayouts[target]->addWidget(section.body);
        heights[target] += 40 + section.body->sizeHint().height();
    }
    for (QVBoxLayout *c : columnLayouts)
        c->addStretch(1);
    return page;
}

} // namespace nestara::snap
