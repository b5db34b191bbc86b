#pragma once

#include <QPixmap>
#include <QWidget>

#include <chrono>

class QVariantAnimation;

namespace platform::widgets {

// Cross-fades a widget tree from its current look to whatever it is changed to next: a snapshot
// of the tree is laid over it and faded out, so the change below shows through gradually. The
// overlay ignores input and hides when the fade ends. It stays on its target with its picture,
// so later fades draw into memory already in use instead of a new window-sized picture each
// time (fresh memory costs a page fault per 4 KiB, several milliseconds for a window).
class SnapshotFade : public QWidget {
    Q_OBJECT
public:
    // Snapshots `target` now and starts fading the snapshot out. A fade already running on the
    // target is folded into the new snapshot. Does nothing (returns null) for a hidden target or
    // while animations are off.
    static SnapshotFade *start(QWidget *target, std::chrono::milliseconds duration);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit SnapshotFade(QWidget *target);
    void restart(std::chrono::milliseconds duration);
    void takeSnapshot();

    QPixmap _shown;
    QPixmap _spare; // the next snapshot while this one is still on screen
    QVariantAnimation *_animation;
    qreal _opacity = 1;
};

} // namespace platform::widgets
