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
    const auto reply = _replies.find(key, generation);
    if (!reply)
        return std::nullopt;
    return **reply; // copied outside the map's lock
}

void SharedReplies::keep(const std::string &key, std::uint64_t generation, const HttpResponse &response)
{
    if (response.status != 200 || response.body.size() > kMaxBodyBytes)
        return;
    _replies.keep(key, generation, std::make_shared<const HttpResponse>(response));
}

} // namespace nestara::server
