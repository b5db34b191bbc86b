#pragma once

// The solver screen's own parts: the header panel, the example chips and the barrier chips with
// the ordered selection they edit.

#include "app/shared/models/barrier_option.h"

#include <QObject>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

namespace nestara {

// The barrier keys chosen, in the order they were added.
class BarrierSelection : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const QStringList &keys() const { return _keys; }
    bool contains(const QString &key) const { return _keys.contains(key); }
    void add(const QString &key);
    void remove(const QString &key);

signals:
    void changed();

private:
    QStringList _keys;
};

// "به زبان خودتان بنویسید" with its explanation, on the second gradient.
QWidget *solverHeaderPanel();

// The three example concerns; tapping one hands its text to `use`.
QWidget *exampleChips(std::function<void(const QString &)> use);

// One filter chip per option, in the service's order, following and editing `selection`.
QWidget *barrierChips(const std::vector<BarrierOption> &options, BarrierSelection &selection);

} // namespace nestara
