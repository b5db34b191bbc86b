#include "platform/widgets/staged_column.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QVBoxLayout>

namespace platform::widgets {

StagedColumn::StagedColumn(std::vector<Factory> items, int spacing, int firstHeight, QWidget *parent)
    : QWidget(parent), _items(std::move(items)), _layout(new QVBoxLayout(this))
{
    _nextPart.setSingleShot(true);
    connect(&_nextPart, &QTimer::timeout, this, &StagedColumn::buildPart);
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

// As many items as fit the budget, then back to the event loop.
void StagedColumn::buildPart()
{
    QElapsedTimer spent;
    spent.start();
    do
        buildNext();
    while (!isComplete() && spent.elapsed() < kBudget.count());
    scheduleRest();
}

// One part per turn. The next part waits on a timer rather than a posted call: posted calls run
// back to back before the loop's timers and input, so two parts could hold the thread together.
void StagedColumn::scheduleRest()
{
    if (isComplete()) {
        emit completed();
        return;
    }
    _nextPart.start(0);
}

} // namespace platform::widgets
