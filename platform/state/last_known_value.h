#pragma once

#include <QDateTime>

#include <exception>
#include <utility>

namespace platform::state {

// Thrown by a provider's computation that could not get a current value (`cause`) but holds the
// value that was current at `asOf`. The provider shows that value together with the error, and
// retries as it would for the error alone.
class LastKnownValueBase : public std::exception {
public:
    LastKnownValueBase(std::exception_ptr cause, QDateTime asOf) : _cause(std::move(cause)), _asOf(std::move(asOf)) {}

    const std::exception_ptr &cause() const { return _cause; }
    const QDateTime &asOf() const { return _asOf; }
    const char *what() const noexcept override { return "only the last known value is available"; }

private:
    std::exception_ptr _cause;
    QDateTime _asOf;
};

template <typename T>
class LastKnownValue : public LastKnownValueBase {
public:
    LastKnownValue(T value, std::exception_ptr cause, QDateTime asOf)
        : LastKnownValueBase(std::move(cause), std::move(asOf)), _value(std::move(value))
    {
    }

    T &value() { return _value; }

private:
    T _value;
};

} // namespace platform::state
