#pragma once

#include <QPixmap>
#include <QWidget>

#include <chrono>

class QVariantAnimation;

namespace platform::widgets {

// Cross-fades a widget tree from its current look to whatever it is changed to next: a snapshot
// of the tree is laid over it and faded out, so the change below shows through gradually. The
// overlay ignores input and removes itself when the fade ends.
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
    SnapshotFade(QWidget *target, QPixmap snapshot, std::chrono::milliseconds duration);

    QPixmap _snapshot;
    QVariantAnimation *_animation;
    qreal _opacity = 1;
};

} // namespace platform::widgets
