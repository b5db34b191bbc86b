#pragma once

// The journey's own cards: a stage in the list of stages, and a stage's to-do list.

#include "platform/widgets/list_tile.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <set>
#include <vector>

namespace nestara {

// One stage of the family journey: its order in a badge, title, description, and "مرحله شما" on
// the family's present stage (drawn on the primary container) or a chevron on the others.
class JourneyStageCard : public QWidget {
    Q_OBJECT
public:
    JourneyStageCard(const QString &order, const QString &title, const QString &description, bool current,
                     std::function<void()> onTap, QWidget *parent = nullptr);
    bool isCurrent() const { return _current; }
    platform::widgets::ListTile *tile() const { return _tile; }

private:
    bool _current;
    platform::widgets::ListTile *_tile;
};

// A stage's to-do items with a tick box each. Ticks live in memory only, for as long as the
// view does; nothing is sent anywhere.
class Checklist : public QWidget {
    Q_OBJECT
public:
    explicit Checklist(const QStringList &items, QWidget *parent = nullptr);
    const std::set<int> &ticked() const { return _ticked; }
    int count() const { return int(_rows.size()); }
    platform::widgets::ListTile *row(int position) const { return _rows.at(std::size_t(position)); }
    // Ticks an unticked item, unticks a ticked one.
    void toggle(int position);

private:
    std::vector<platform::widgets::ListTile *> _rows;
    std::set<int> _ticked;
};

} // namespace nestara
