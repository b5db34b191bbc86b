#pragma once

#include <QDateTime>

#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

namespace platform::state {

// The value of an asynchronous provider: loading, data or error. While it is computed again it
// keeps its previous data or error: `isRefreshing()` after an explicit invalidation (or an
// automatic retry), `isReloading()` when one of its inputs changed. A last known value is data and
// an error at once: the value that was current at `lastKnownAt()`, kept while the error says why
// there is no newer one.
template <typename T>
class AsyncValue {
public:
    static AsyncValue loading() { return AsyncValue(true, std::nullopt, nullptr); }
    static AsyncValue data(T value) { return AsyncValue(false, std::move(value), nullptr); }
    static AsyncValue error(std::exception_ptr error) { return AsyncValue(false, std::nullopt, std::move(error)); }
    static AsyncValue lastKnown(T value, std::exception_ptr error, QDateTime asOf)
    {
        AsyncValue v(false, std::move(value), std::move(error));
        v._lastKnownAt = std::move(asOf);
        return v;
    }

    bool isLoading() const { return _loading; }
    bool hasValue() const { return _value.has_value(); }
    bool hasError() const { return _error != nullptr; }
    bool isRefreshing() const { return _loading && !_reloading && (hasValue() || hasError()); }
    bool isReloading() const { return _loading && _reloading; }
    bool isLastKnown() const { return hasValue() && hasError(); }
    // When the last known value was current; invalid unless isLastKnown().
    const QDateTime &lastKnownAt() const { return _lastKnownAt; }

    const T &value() const
    {
        if (!_value)
            throw std::logic_error("AsyncValue holds no data");
        return *_value;
    }
    const T *valueOrNull() const { return _value ? &*_value : nullptr; }
    std::exception_ptr error() const { return _error; }

    // The same result, marked as being computed again on request.
    AsyncValue refreshing() const
    {
        AsyncValue v = *this;
        v._loading = true;
        v._reloading = false;
        return v;
    }
    // The same result, marked as being computed again because an input changed.
    AsyncValue reloading() const
    {
        AsyncValue v = *this;
        v._loading = true;
        v._reloading = true;
        return v;
    }

private:
    AsyncValue(bool loading, std::optional<T> value, std::exception_ptr error)
        : _loading(loading), _value(std::move(value)), _error(std::move(error))
    {
    }

    bool _loading;
    bool _reloading = false;
    std::optional<T> _value;
    std::exception_ptr _error;
    QDateTime _lastKnownAt;
};

} // namespace platform::state
