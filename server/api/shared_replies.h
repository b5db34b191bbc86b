#pragma once

// Replies that are the same for every family (the directory: centres, cities, barriers, offers,
// articles), kept for the generation of the data they were computed from. A reply is found only
// in that generation, so any write by any process retires all of them at once. Nothing a family
// owns is ever kept here: only routes declared the same for everyone reach it.

#include "server/http/message.h"
#include "server/storage/generation_map.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace nestara::server {

class SharedReplies {
public:
    // The key of a request: its path and its decoded query, in order.
    static std::string keyOf(const HttpRequest &request);

    std::optional<HttpResponse> find(const std::string &key, std::uint64_t generation) const;
    // Keeps a successful reply computed entirely within `generation`.
    void keep(const std::string &key, std::uint64_t generation, const HttpResponse &response);

private:
    // Bounded whatever queries clients send: past the count it starts again; larger replies are
    // not kept.
    static constexpr std::size_t kMaxReplies = 256;
    static constexpr std::size_t kMaxBodyBytes = 256 * 1024;

    GenerationMap<std::shared_ptr<const HttpResponse>> _replies{kMaxReplies};
};

} // namespace nestara::server
