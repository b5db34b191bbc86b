#pragma once

#include <functional>

class QWidget;

namespace platform::widgets {

// Runs `work` once `widget` has been painted, in a later turn of the event loop than that frame,
// with the timers due meanwhile (and input) run first. A screen builds what fills its first
// screenful at once and the rest this way: the frame that shows it is not held up by what lies
// below it. A widget not shown runs its work without waiting, as does one not painted within a
// tenth of a second (a window minimized, a widget out of view). Nothing runs once `widget` is gone.
void afterNextFrame(QWidget *widget, std::function<void()> work);

} // namespace platform::widgets
