#include "platform/widgets/after_frame.h"

#include <QTimer>

namespace platform::widgets {

void runAfterTheFrame(QWidget *owner, std::function<void()> work)
{
    if (!owner->window()->isVisible()) {
        work();
        return;
    }
    // A zero-interval timer rather than a posted call: Qt delivers posted events, the frame's
    // paint among them, before the loop's timers and input.
    auto *turn = new QTimer(owner);
    turn->setSingleShot(true);
    QObject::connect(turn, &QTimer::timeout, owner, [turn, work = std::move(work)] {
        turn->deleteLater();
        work();
    });
    turn->start(0);
}

} // namespace platform::widgets
