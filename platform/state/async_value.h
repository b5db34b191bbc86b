#pragma once

#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

namespace platform::state {

// The value of an asynchronous provider: loading, data or error. While it is computed again it
// keeps its previous data or error: `isRefreshing()` after an explicit invalidation (or an
// automatic retry), `isReloading()` when one of its inputs changed.
template <typename T>
class AsyncValue {
public:
    static AsyncValue loading() { return AsyncValue(true, std::nullopt, nullptr); }
    static AsyncValue data(T value) { return AsyncValue(false, std::move(value), nullptr); }
    static AsyncValue error(std::exception_ptr error) { return AsyncValue(false, std::nullopt, std::move(error)); }

    bool isLoading() const { return _loading; }
    bool hasValue() const { return _value.has_value(); }
    bool hasError() const { return _error != nullptr; }
    bool isRefreshing() const { return _loading && !_reloading && (hasValue() || hasError()); }
    bool isReloading() const { return _loading && _reloading; }

    const T &value() const
    {
        if (!_value)
            throw std::logic_error("AsyncValue holds no data");
        return *_value;
    }
    const T *valueOrNull() const { return _value ? &*_value : nullptr; }
    std::exception_ptr error() const { return _error; }

    // The same result, marked as being computed again on request.
    AsyncValue refreshing() const { return AsyncValue(true, _value, _error); }
    // The same result, marked as being computed again because an input changed.
    AsyncValue reloading() const
    {
        AsyncValue v(true, _value, _error);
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
};

} // namespace platform::state
