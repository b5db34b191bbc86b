#include "platform/widgets/staged_column.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QVBoxLayout>

namespace platform::widgets {

StagedColumn::StagedColumn(std::vector<Factory> items, int spacing, int firstHeight, QWidget *parent)
    : QWidget(parent), _items(std::move(items)), _layout(new QVBoxLayout(this))
{
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(spacing);
    int height = 0;
    while (!isComplete() && (_built == 0 || height < firstHeight)) {
        buildNext();
        height += _layout->itemAt(_built - 1)->widget()->sizeHint().height() + spacing;
    }
    scheduleRest();
}

void StagedColumn::buildNext()
{
    QWidget *item = _items[std::size_t(_built)]();
    _items[std::size_t(_built)] = nullptr; // what it captured goes with it
    _layout->addWidget(item);
    ++_built;
}

// One part per turn: as many items as fit the budget, then back to the event loop. The timer is
// a child, so a column destroyed meanwhile (its page closed) builds nothing more.
void StagedColumn::scheduleRest()
{
    if (isComplete()) {
        emit completed();
        return;
    }
    QTimer::singleShot(0, this, [this] {
        QElapsedTimer spent;
        spent.start();
        do
            buildNext();
        while (!isComplete() && spent.elapsed() < kBudget.count());
        scheduleRest();
    });
}

} // namespace platform::widgets
