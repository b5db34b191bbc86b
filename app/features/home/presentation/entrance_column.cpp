/*
 * Stacks widgets in a column without margins or spacing of its own, wrapping each added item in a
 * FadeSlideIn that enters at the index its caller gave.
 */
#include "app/features/home/presentation/entrance_column.h"

#include "app/shared/widgets/decor.h"

#include <QVBoxLayout>

namespace nestara {

EntranceColumn::EntranceColumn(QWidget *parent) : QWidget(parent), _layout(new QVBoxLayout(this))
{
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
}

QWidget *EntranceColumn::add(QWidget *item, int index, Qt::Alignment alignment)
{
    auto *entrance = new FadeSlideIn(item, index);
    _layout->addWidget(entrance, 0, alignment);
    return entrance;
}

void EntranceColumn::addSpace(int pixels) { _layout->addSpacing(pixels); }

} // namespace nestara
