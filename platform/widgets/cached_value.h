#pragma once

// A value remembered with the inputs it was computed from (the theme, the text, a width...), the
// way Qt's own buttons keep their size hint: computed again only when an input differs or after
// reset(). Inputs are compared by value, so they must be cheap to compare (pointers, implicitly
// shared strings, numbers).

#include <optional>
#include <tuple>
#include <utility>

namespace platform::widgets {

template <typename Value, typename... Inputs>
class CachedValue {
public:
    template <typename Compute>
    const Value &get(const std::tuple<Inputs...> &inputs, Compute &&compute) const
    {
        if (!_value || inputs != _inputs) {
            _value = std::forward<Compute>(compute)();
            _inputs = inputs;
        }
        return *_value;
    }

    // Whether the value is there and was computed from these inputs.
    bool holds(const std::tuple<Inputs...> &inputs) const { return _value && inputs == _inputs; }

    void reset() { _value.reset(); }

private:
    mutable std::optional<Value> _value;
    mutable std::tuple<Inputs...> _inputs;
};

} // namespace platform::widgets
