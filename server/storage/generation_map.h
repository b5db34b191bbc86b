#pragma once

// Values kept for one generation of the data and found only in it, so that any write (which moves
// the generation on) retires all of them at once. Bounded: past `capacity` it starts again.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace nestara::server {

template <typename Value>
class GenerationMap {
public:
    explicit GenerationMap(std::size_t capacity) : _capacity(capacity) {}

    // Keeps a value computed entirely within `generation`; one from before a later write is stale.
    void keep(const std::string &key, std::uint64_t generation, Value value)
    {
        const std::lock_guard lock(_mutex);
        if (generation < _generation)
            return;
        if (generation != _generation || _values.size() >= _capacity) {
            _values.clear();
            _generation = generation;
        }
        _values.insert_or_assign(key, std::move(value));
    }

    std::optional<Value> find(const std::string &key, std::uint64_t generation) const
    {
        const std::lock_guard lock(_mutex);
        if (generation != _generation)
            return std::nullopt;
        const auto it = _values.find(key);
        if (it == _values.end())
            return std::nullopt;
        return it->second;
    }

private:
    const std::size_t _capacity;
    mutable std::mutex _mutex;
    std::uint64_t _generation = 0;
    std::unordered_map<std::string, Value> _values;
};

} // namespace nestara::server
