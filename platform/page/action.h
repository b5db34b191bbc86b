#pragma once

// Guarded actions: the one way a screen (or the application) runs work that waits on something.
// Single flight, busy state cleared in every outcome, the owner checked after every wait, and the
// failure handed to a handler instead of vanishing with a fire-and-forget task.

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <type_traits>
#include <vector>

namespace platform::page {

// Ends an action quietly: its owner was destroyed while it waited.
class OwnerGone : public std::exception {
public:
    const char *what() const noexcept override { return "action owner destroyed"; }
};

// What an action's body awaits through, so that nothing after a wait runs without its owner.
class ActionScope {
public:
    explicit ActionScope(QObject *owner) : _owner(owner) {}

    // Awaits `task`; throws OwnerGone when the owner was destroyed meanwhile.
    template <typename T>
    QCoro::Task<T> operator()(QCoro::Task<T> task) const
    {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            checkOwner();
        } else {
            T result = co_await std::move(task);
            checkOwner();
            co_return result;
        }
    }

    bool ownerAlive() const { return !_owner.isNull(); }

private:
    void checkOwner() const
    {
        if (_owner.isNull())
            throw OwnerGone();
    }

    QPointer<QObject> _owner;
};

using ActionBody = std::function<QCoro::Task<>(ActionScope &)>;
// Receives a failure of the body while the owner is alive.
using FailureHandler = std::function<void(std::exception_ptr)>;

// Runs `body` once, guarded like an Action but without single flight: for work that may overlap
// (each palette choice, say). The failure reaches `onFailure` unless the owner is gone.
void runGuarded(QObject *owner, ActionBody body, FailureHandler onFailure);

class Action : public QObject {
    Q_OBJECT
public:
    using Body = ActionBody;

    // The action lives as long as `owner` (its parent).
    Action(QObject *owner, Body body, FailureHandler onFailure);

    // Starts the body; ignored (returns false) while an earlier run is still going.
    bool trigger();
    bool isRunning() const { return _running; }

    // `widget` is disabled while the action runs; a kit button also shows its busy circle.
    void bindBusy(QWidget *widget);

signals:
    void runningChanged(bool running);
    // After a run that ended without failure.
    void succeeded();

private:
    void setRunning(bool running);
    void finish(std::exception_ptr failure);

    Body _body;
    FailureHandler _onFailure;
    bool _running = false;
    std::vector<QPointer<QWidget>> _busyWidgets;
};

} // namespace platform::page
