#pragma once

#include "tools/snap/snap_mode.h"

namespace nestara::snap {

// --location PATH (the default mode, PATH /home): one location of the real application, with
// --theme, --system-dark, --size, --token, --wait and --out. Its options are parsed and checked
// here; drawing a location needs the router, which renders it once it exists.
SnapMode locationMode();

} // namespace nestara::snap
