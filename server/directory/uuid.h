#pragma once

#include <string>
#include <string_view>

namespace nestara::server::directory {

// A name-based UUID (RFC 4122 version 5, SHA-1) in Nestara's own namespace: the same name always
// gives the same id, so exporting the same centres twice gives the same package.
std::string nestaraUuid(std::string_view name);

} // namespace nestara::server::directory
