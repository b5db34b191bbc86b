#pragma once

#include <QWidget>

#include <functional>

namespace platform::widgets {

// Runs `work` on a later turn of the event loop when `owner`'s window is on screen, so that what
// is built so far shows in the frame already asked for, and any input waiting goes first. At once
// when the window is not on screen yet: nothing there to keep responsive, and its first frame
// should show the whole of what it opens with. Never runs after `owner` is gone.
void runAfterTheFrame(QWidget *owner, std::function<void()> work);

} // namespace platform::widgets
