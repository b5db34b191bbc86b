#pragma once

// Conditional GET: every successful GET (and HEAD) reply carries a strong entity tag of its exact
// bytes and asks clients to revalidate before reuse; a request that already holds the current
// reply (If-None-Match) gets 304 with no body.

#include "server/http/message.h"

#include <string>
#include <string_view>

namespace nestara::server {

// The strong tag of these bytes, quoted: "<16 hex digits>".
std::string entityTag(std::string_view body);

// Whether an If-None-Match field value names `tag` (or is "*"). Tags compare weakly (a W/ prefix
// is ignored), as this field asks; a value that does not parse matches nothing.
bool noneMatchNames(std::string_view fieldValue, std::string_view tag);

// Adds the validators to a successful reply to GET or HEAD and turns it into 304 when the request
// already holds it. Any other reply is returned as it is: an error is never 304.
HttpResponse withConditionalGet(const HttpRequest &request, HttpResponse response);

} // namespace nestara::server
