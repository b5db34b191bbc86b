#pragma once

#include <QString>

namespace platform::router {
class Router;
}

namespace nestara {

// Opens the location a plan step points at. "/map" switches to the services branch with the same
// query; a shell branch's path is switched to as given; anything else is pushed, so back returns
// to where the user was. Returns false, opening nothing, when `target` is not a URI reference.
bool openTarget(platform::router::Router &router, const QString &target);

} // namespace nestara
