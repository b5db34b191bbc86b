#pragma once

#include "platform/router/router.h"
#include "platform/state/container.h"

#include <functional>

namespace nestara {

// The route table: every location of the application and the page it shows. `signedIn` answers
// the sign-in redirect.
platform::router::RouterConfig appRouterConfig(platform::state::Container &container, std::function<bool()> signedIn);

} // namespace nestara
