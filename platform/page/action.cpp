#include "platform/page/action.h"

#include "platform/widgets/button.h"

namespace platform::page {

Action::Action(QObject *owner, Body body, FailureHandler onFailure)
    : QObject(owner), _body(std::move(body)), _onFailure(std::move(onFailure))
{
}

namespace {

// The body is copied into this frame: its captures stay valid until it finishes, whatever happens
// to the owner. `done` runs only while the owner is alive.
QCoro::Task<> guarded(QPointer<QObject> owner, ActionBody body, std::function<void(std::exception_ptr)> done)
{
    ActionScope scope(owner);
    std::exception_ptr failure;
    try {
        co_await body(scope);
    } catch (const OwnerGone &) {
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (owner)
        done(failure);
}

} // namespace

void runGuarded(QObject *owner, ActionBody body, FailureHandler onFailure)
{
    guarded(owner, std::move(body), [onFailure = std::move(onFailure)](std::exception_ptr failure) {
        if (failure && onFailure)
            onFailure(failure);
    });
}

bool Action::trigger()
{
    if (_running)
        return false;
    setRunning(true);
    // The action is the owner's child: while the owner lives, so does `this`.
    guarded(parent(), _body, [this](std::exception_ptr failure) { finish(failure); });
    return true;
}

void Action::finish(std::exception_ptr failure)
{
    setRunning(false);
    if (!failure)
        emit succeeded();
    else if (_onFailure)
        _onFailure(failure);
}

void Action::bindBusy(QWidget *widget)
{
    _busyWidgets.emplace_back(widget);
    if (_running)
        setRunning(true);
}

void Action::setRunning(bool running)
{
    const bool changed = _running != running;
    _running = running;
    for (const QPointer<QWidget> &widget : _busyWidgets) {
        if (!widget)
            continue;
        if (auto *button = qobject_cast<widgets::ButtonBase *>(widget.data()))
            button->setBusy(running);
        widget->setEnabled(!running);
    }
    if (changed)
        emit runningChanged(running);
}

} // namespace platform::page
