#include "server/api/shared_replies.h"

namespace nestara::server {

std::string SharedReplies::keyOf(const HttpRequest &request)
{
    // Separators that percent-decoding can produce are still unambiguous: each part carries its length.
    std::string key = std::to_string(request.path.size()) + ':' + request.path;
    for (const auto &[name, value] : request.query)
        key += std::to_string(name.size()) + ':' + name + std::to_string(value.size()) + ':' + value;
    return key;
}

std::optional<HttpResponse> SharedReplies::find(const std::string &key, std::uint64_t generation) const
{
    std::shared_ptr<const HttpResponse> reply;
    {
        const std::lock_guard lock(_mutex);
        if (generation != _generation)
            return std::nullopt;
        const auto it = _replies.find(key);
        if (it == _replies.end())
            return std::nullopt;
        reply = it->second;
    }
    return *reply; // copied outside the lock
}

void SharedReplies::keep(const std::string &key, std::uint64_t generation, const HttpResponse &response)
{
    if (response.status != 200 || response.body.size() > kMaxBodyBytes)
        return;
    auto reply = std::make_shared<const HttpResponse>(response);
    const std::lock_guard lock(_mutex);
    if (generation < _generation)
        return; // computed before a later write: already stale
    if (generation != _generation || _replies.size() >= kMaxReplies) {
        _replies.clear();
        _generation = generation;
    }
    _replies.insert_or_assign(key, std::move(reply));
}

} // namespace nestara::server
