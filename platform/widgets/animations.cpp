#include "platform/widgets/animations.h"

namespace platform::widgets {
namespace {

// Process-wide like the user's reduced-motion setting it mirrors; set from the GUI thread only.
bool &switchState()
{
    static bool enabled = true;
    return enabled;
}

} // namespace

bool Animations::enabled() { return switchState(); }

void Animations::setEnabled(bool enabled) { switchState() = enabled; }

void Animations::start(QAbstractAnimation &animation, QAbstractAnimation::DeletionPolicy policy)
{
    animation.start(policy);
    const int total = animation.totalDuration();
    // Reaching the end stops the animation, which emits finished (and deletes it if asked to).
    if (!enabled() && total >= 0)
        animation.setCurrentTime(total);
}

} // namespace platform::widgets
