/*
 * Sets up the layout of the community feeds: a sideways strip of chips and the margins of the card
 * list. Both take their spacing from the theme at the time of the call.
 */
#include "app/features/content/common/feed.h"

#include "app/core/page/page.h"

#include "platform/widgets/chip.h"
#include "platform/widgets/theme_scope.h"

#include <QFrame>
#include <QHBoxLayout>

namespace nestara {

using namespace platform::widgets;

ChipStrip::ChipStrip(QWidget *parent) : ScrollRow(new QWidget, parent)
{
    _row = new QHBoxLayout(widget());
    const int gap = ThemeScope::of(this).spacing.s;
    _row->setContentsMargins(gap, gap, gap, gap);
    _row->setSpacing(gap);
    // Keeps the strip's content at its layout's preferred size, so it widens with each added chip
    // instead of squeezing them, and the row can scroll.
    _row->setSizeConstraint(QLayout::SetFixedSize);
}

void ChipStrip::addChip(Chip *chip) { _row->addWidget(chip); }

void ChipStrip::addDivider()
{
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    _row->addWidget(divider);
}

void applyFeedLayout(KeyedListView *list)
{
    const ThemeData &theme = ThemeScope::of(list);
    const Spacing &spacing = theme.spacing;
    // The floating button stands the theme's large spacing above the page's bottom edge.
    const int floatingButtonRoom = theme.fab.height + 2 * spacing.l;
    list->setRowMargins(QMargins(spacing.m, 0, spacing.m, floatingButtonRoom));
    list->setSpacing(spacing.s);
    // The side margins come off the content width, so that a card and its insets together fill the
    // reading column.
    list->setMaxRowWidth(kContentWidth - 2 * spacing.m);
}

} // namespace nestara
