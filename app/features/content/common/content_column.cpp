/*
 * Assembles a vertical column inside a width-limiting holder. Items are added between construction
 * and finish(), which closes the column and passes the holder to the caller.
 */
#include "app/features/content/common/content_column.h"

#include "app/core/page/page.h"

#include "platform/widgets/content_width.h"
#include "platform/widgets/theme_scope.h"

#include <QVBoxLayout>

namespace nestara {

using namespace platform::widgets;

ContentColumn::ContentColumn(Inset inset) : _column(new QWidget), _layout(new QVBoxLayout(_column))
{
    const Spacing &spacing = ThemeScope::of(_column).spacing;
    const int margin = inset == Inset::Own ? spacing.l : 0;
    _layout->setContentsMargins(margin, margin, margin, margin);
    _layout->setSpacing(spacing.s);
    _holder.reset(new ContentWidth(_column, kContentWidth));
}

// Defined here because the header just forward-declares QWidget, and the unique_ptr needs the full
// type to delete a holder that was never handed over.
ContentColumn::~ContentColumn() = default;

void ContentColumn::add(QWidget *item) { _layout->addWidget(item); }

void ContentColumn::addSpace(int pixels) { _layout->addSpacing(pixels); }

QWidget *ContentColumn::finish()
{
    _layout->addStretch(1);
    // Ownership leaves with the pointer; a second call would return null.
    return _holder.release();
}

} // namespace nestara
