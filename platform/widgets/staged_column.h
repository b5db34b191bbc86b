#pragma once

// A column of many items built in parts: the items that fill the first screenful at once, the rest
// a few at a time on later turns of the event loop, so that a long list never holds the interface
// thread for more than a frame and a key pressed meanwhile is handled between two parts.

#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <vector>

class QVBoxLayout;

namespace platform::widgets {

class StagedColumn : public QWidget {
    Q_OBJECT
public:
    using Factory = std::function<QWidget *()>;

    // Items `spacing` apart; at once, those whose heights add up to `firstHeight` (at least one).
    StagedColumn(std::vector<Factory> items, int spacing, int firstHeight, QWidget *parent = nullptr);

    int built() const { return _built; }
    int total() const { return int(_items.size()); }
    bool isComplete() const { return _built == total(); }

    // Work per turn of the event loop: well within a frame, so input and painting keep up.
    static constexpr std::chrono::milliseconds kBudget{6};

signals:
    void completed();

private:
    void buildNext();
    void buildPart();
    void scheduleRest();

    std::vector<Factory> _items;
    QVBoxLayout *_layout;
    QTimer _nextPart;
    int _built = 0;
};

} // namespace platform::widgets
