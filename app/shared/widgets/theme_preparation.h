#pragma once

#include "platform/state/container.h"

class QWidget;

namespace nestara {

// Prepares, in the window's idle moments, every palette the family can switch to (its theme
// built, fonts loaded, glyphs rasterised, shadows blurred), so that the first switch to any of
// them is as quick as a switch back. Lives as long as `window`.
void prepareThemesWhenIdle(platform::state::Container &container, QWidget *window);

} // namespace nestara
