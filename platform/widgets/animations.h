#pragma once

// The one switch for the kit's motion: ripples, fades, slides, switch thumbs, entrances and the
// palette cross-fade all start through it. Switched off (tests, screenshots, reduced motion),
// every animation jumps to its end at once, firing valueChanged and finished as if it had run, so
// the widgets land in the same final state.

#include <QAbstractAnimation>

namespace platform::widgets {

class Animations {
public:
    static bool enabled();
    static void setEnabled(bool enabled);

    // Starts `animation`, or runs it to its end at once while animations are off. Endless
    // animations (progress indicators) always run.
    static void start(QAbstractAnimation &animation,
                      QAbstractAnimation::DeletionPolicy policy = QAbstractAnimation::KeepWhenStopped);

    // Sets the switch for the life of the guard and restores the previous setting after.
    class Scope {
    public:
        explicit Scope(bool enabled) : _previous(Animations::enabled()) { setEnabled(enabled); }
        ~Scope() { setEnabled(_previous); }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        bool _previous;
    };
};

} // namespace platform::widgets
