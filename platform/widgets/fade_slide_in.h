#pragma once

#include <QEasingCurve>
#include <QVariantAnimation>
#include <QWidget>

namespace platform::widgets {

// A one-time entrance: the child fades in while sliding 24 px up. Entrances start together when
// first shown and later sections take longer, which gives the stagger. A press or a key inside a
// section still entering puts it in place at once: the family acts on it where it stands, and what
// the press changes inside is painted directly instead of into the entrance's picture again.
class FadeSlideIn : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBaseMs = 420;
    static constexpr int kStepMs = 70;
    static constexpr int kMaxIndex = 10;
    static constexpr qreal kSlide = 24;

    // 420 ms plus 70 ms for each position, the position clamped to 0..10.
    static int durationFor(int index);
    // The ease-out cubic of the entrance.
    static QEasingCurve curve();

    FadeSlideIn(QWidget *child, int index, QWidget *parent = nullptr);

    QWidget *child() const { return _child; }
    int duration() const { return _duration; }
    bool hasStarted() const { return _started; }
    bool isRunning() const { return _animation.state() == QAbstractAnimation::Running; }
    // Progress of the entrance, 0 (hidden, 24 px down) to 1 (in place).
    qreal progress() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return _child->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return _child->hasHeightForWidth() ? _child->heightForWidth(width) : -1; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    class Effect;
    QWidget *_child;
    int _duration;
    Effect *_effect;
    QVariantAnimation _animation;
    bool _started = false;
};

} // namespace platform::widgets
