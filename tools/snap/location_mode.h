#pragma once

#include "tools/snap/snap_mode.h"

namespace nestara::snap {

// --location PATH (the default mode, PATH /home): one location of the real application, with
// --theme, --system-dark, --size, --token, --wait and --out. Its options are parsed and checked
// here; drawing the location through the application's router is still to come, so the mode
// reports that and fails.
SnapMode locationMode();

} // namespace nestara::snap
