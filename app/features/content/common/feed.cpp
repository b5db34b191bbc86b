#include "app/features/content/common/feed.h"

#include "app/core/page/page.h"

#include "platform/widgets/chip.h"
#include "platform/widgets/theme_scope.h"

#include <QFrame>
#include <QHBoxLayout>

namespace nestara {

using namespace platform::widgets;

ChipStrip::ChipStrip(QWidget *parent) : QScrollArea(parent)
{
    auto *strip = new QWidget;
    _row = new QHBoxLayout(strip);
    const ThemeData &theme = ThemeScope::of(this);
    const int gap = theme.spacing.s;
    _row->setContentsMargins(gap, gap, gap, gap);
    _row->setSpacing(gap);
    _row->addStretch(1);
    setWidget(strip);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The chips' row with its inset, and as much again under it for the scroll bar that shows
    // when the chips overflow a narrow window.
    const int row = theme.chip.metrics.height + 2 * gap;
    setFixedHeight(row + 2 * gap);
    viewport()->setAutoFillBackground(false);
    strip->setAutoFillBackground(false);
}

void ChipStrip::addChip(Chip *chip) { _row->insertWidget(_row->count() - 1, chip); }

void ChipStrip::addDivider()
{
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    _row->insertWidget(_row->count() - 1, divider);
}

void applyFeedLayout(KeyedListView *list)
{
    const ThemeData &theme = ThemeScope::of(list);
    const Spacing &spacing = theme.spacing;
    // The floating button stands the theme's large spacing above the page's bottom edge.
    const int floatingButtonRoom = theme.fab.height + 2 * spacing.l;
    list->setRowMargins(QMargins(spacing.m, 0, spacing.m, floatingButtonRoom));
    list->setSpacing(spacing.s);
    list->setMaxRowWidth(kContentWidth - 2 * spacing.m);
}

} // namespace nestara
