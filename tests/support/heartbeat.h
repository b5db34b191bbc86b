#pragma once

// A 1 ms timer counting its beats: what a test reads to tell whether the event loop ran its timers
// (and with them input) between two moments, as a person's key press would need.

#include <QObject>
#include <QTimer>

namespace nestara::test {

class Heartbeat {
public:
    Heartbeat()
    {
        _timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&_timer, &QTimer::timeout, [this] { ++_beats; });
        _timer.start(1);
    }
    Heartbeat(const Heartbeat &) = delete;
    Heartbeat &operator=(const Heartbeat &) = delete;

    const int &beats() const { return _beats; }

private:
    QTimer _timer;
    int _beats = 0;
};

} // namespace nestara::test
