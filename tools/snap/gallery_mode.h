#pragma once

#include "tools/snap/snap_mode.h"

namespace nestara::snap {

// --gallery: renders every kit control and building block in their states under one palette
// (--theme, --system-dark, --size gives the width and the least height, --wait, --out).
SnapMode galleryMode();

} // namespace nestara::snap
