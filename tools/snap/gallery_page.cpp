/*
 * Lays out a titled page and spreads sections over columns of similar height. The sections come
 * from a callback that receives the page itself, so it can run after the theme is applied. Each
 * section goes, in the order given, to the column that is shortest so far by an estimate, not by
 * real layout heights. The page ends up owning the section bodies.
 */
#include "tools/snap/gallery_page.h"

#include "platform/widgets/text.h"
#include "platform/widgets/theme_scope.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace nestara::snap {

using namespace platform::widgets;

namespace {
// The width a section gets in a 1280-wide page of three columns, for balancing them.
constexpr int kColumnWidth = 380;
} // namespace

std::unique_ptr<QWidget> buildGalleryPage(const QString &title, int columns,
                                          std::shared_ptr<const ThemeData> theme,
                                          const std::function<std::vector<GallerySection>(QWidget *)> &sections)
{
    auto page = std::make_unique<QWidget>();
    page->setLayoutDirection(Qt::RightToLeft);
    ThemeScope::apply(page.get(), std::move(theme));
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
        // Ties go to the first column, and `columns` must be at least 1 for a column to exist.
        // With three columns and body estimates of 100, 200 and 50, the totals become 140, 240 and
        // 90, so the fourth section goes to index 2.
        const size_t target = size_t(std::min_element(heights.begin(), heights.end()) - heights.begin());
        auto *name = new Text(section.title, &TextTheme::titleMedium, page.get());
        name->setContentsMargins(4, 0, 4, 0);
        // A total of zero means the column is still empty, so its first title gets no gap above
        // it.
        columnLayouts[target]->addSpacing(heights[target] ? 14 : 0);
        columnLayouts[target]->addWidget(name);
        // Adopts bodies that were built without a parent; from here on the page deletes them.
        section.body->setParent(page.get());
        columnLayouts[target]->addWidget(section.body);
        // Wrapping content has no fixed height, so it is asked for its height at the nominal
        // column width.
        const int estimate = section.body->hasHeightForWidth() ? section.body->heightForWidth(kColumnWidth)
                                                               : section.body->sizeHint().height();
        heights[target] += 40 + std::max(estimate, section.body->minimumSizeHint().height());
    }
    // The stretch takes the spare height at the bottom, so shorter columns keep their sections at
    // the top.
    for (QVBoxLayout *c : columnLayouts)
        c->addStretch(1);
    return page;
}

} // namespace nestara::snap
