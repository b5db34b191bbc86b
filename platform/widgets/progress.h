#pragma once

// Circular and linear progress indicators, determinate or running, plus the spinner painter that
// buttons reuse for their inline busy circle.

#include "platform/widgets/accessibility.h"
#include "platform/widgets/theme_scope.h"

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

namespace platform::widgets {

// Drives an indeterminate indicator: phase runs 0..1 repeatedly while started.
class SpinnerClock : public QObject {
    Q_OBJECT
public:
    explicit SpinnerClock(QWidget *owner, int periodMs = 1400);
    void setRunning(bool running);
    bool isRunning() const { return _animation.state() == QAbstractAnimation::Running; }
    qreal phase() const { return _phase; }

private:
    QVariantAnimation _animation;
    qreal _phase = 0;
};

// A circle arc: the whole `value` (0..1) when given, else the moving arc of `phase`.
void paintSpinner(QPainter &painter, const QRectF &rect, const QColor &color, qreal stroke, qreal phase,
                  std::optional<qreal> value = std::nullopt, const QColor &track = Qt::transparent);

class ProgressBase : public QWidget, public AccessibleControl {
    Q_OBJECT
public:
    // Empty value: indeterminate (running).
    void setValue(std::optional<qreal> value);
    std::optional<qreal> value() const { return _value; }

    QAccessible::Role accessibleRole() const override { return QAccessible::ProgressBar; }
    QString accessibleValue() const override;
    void addAccessibleState(QAccessible::State &state) const override { state.busy = !_value; }

protected:
    explicit ProgressBase(QWidget *parent);
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;
    void changeEvent(QEvent *event) override;

    SpinnerClock _clock;
    std::optional<qreal> _value;
    ThemeLookup _theme;
};

class CircularProgress : public ProgressBase {
    Q_OBJECT
public:
    explicit CircularProgress(qreal diameter = 36, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    qreal _diameter;
};

class LinearProgress : public ProgressBase {
    Q_OBJECT
public:
    explicit LinearProgress(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {160, 4}; }

protected:
    void paintEvent(QPaintEvent *) override;
};

} // namespace platform::widgets
