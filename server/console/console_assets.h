#pragma once

// What the console's pages load besides themselves: its style sheet and the application's font
// (Vazirmatn, from the pinned npm package, compiled in).

#include <optional>
#include <string>
#include <string_view>

namespace nestara::server::console {

struct Asset {
    std::string_view bytes;
    const char *contentType;
};

// The asset at `path`, none when there is none.
std::optional<Asset> assetAt(std::string_view path);

} // namespace nestara::server::console
