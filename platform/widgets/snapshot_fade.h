#pragma once

#include <QPixmap>
#include <QWidget>

#include <chrono>

class QVariantAnimation;

namespace platform::widgets {

// Cross-fades a widget tree from its current look to whatever it is changed to next: a snapshot
// of the tree is laid over it and faded out, so the change below shows through gradually. The
// overlay ignores input, hides when the fade ends and stays on its target for the next fade. Its
// pictures are borrowed from its window, which keeps one or two for all the fades inside it: a
// fresh window-sized picture costs a page fault per 4 KiB on first touch (tens of milliseconds on
// some machines), and a picture held by every faded stack would multiply the memory.
class SnapshotFade : public QWidget {
    Q_OBJECT
public:
    // Snapshots `target` as its window last showed it (drawing it only when the window holds no
    // frame of it yet) and starts fading the snapshot out. A fade already running on the target is
    // on screen, so it is part of the new snapshot. Does nothing (returns null) for a hidden target or
    // while animations are off.
    static SnapshotFade *start(QWidget *target, std::chrono::milliseconds duration);
    // Makes the picture a fade of `target` at its present size will draw into, on a pool thread:
    // the first fade then touches no fresh memory. Nothing when its window keeps one already.
    static void prepare(QWidget *target);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Pictures;
    explicit SnapshotFade(QWidget *target);
    void restart(std::chrono::milliseconds duration);
    void takeSnapshot();
    void drawInto(QPixmap &picture);
    void givePicturesBack();

    QPixmap _shown;
    QPixmap _spare; // the next snapshot while this one is still on screen
    QVariantAnimation *_animation;
    qreal _opacity = 1;
};

} // namespace platform::widgets
