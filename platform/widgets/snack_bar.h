#pragma once

// Floating snack-bar messages at the bottom of a window: one shows at a time, each for its
// duration; later messages wait their turn.

#include "platform/widgets/accessibility.h"
#include "platform/widgets/theme_scope.h"

#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <deque>
#include <functional>

namespace platform::widgets {

class SnackBar : public QWidget, public AccessibleControl {
    Q_OBJECT
public:
    SnackBar(const QString &message, const QString &actionText, QWidget *parent);
    QString message() const { return _message; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    QAccessible::Role accessibleRole() const override { return QAccessible::AlertMessage; }
    QString accessibleLabel() const override { return _message; }

signals:
    void actionTriggered();

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRectF actionRect() const;
    ThemeLookup _theme;
    QString _message;
    QString _action;
};

class SnackBarHost : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultDurationMs = 4000;

    // The host of `widget`'s window, created on first use.
    static SnackBarHost *of(QWidget *widget);
    // The host showing messages at the bottom of `container`, created on first use.
    static SnackBarHost *attach(QWidget *container);

    void show(const QString &message, int durationMs = kDefaultDurationMs, const QString &actionText = {},
              std::function<void()> action = {});
    // Hides the current message at once; the next one in line follows.
    void hideCurrent();
    SnackBar *current() const { return _current; }
    int pending() const { return int(_queue.size()); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit SnackBarHost(QWidget *container);
    struct Message {
        QString text;
        int duration;
        QString actionText;
        std::function<void()> action;
    };
    void showNext();
    void place();
    void finishCurrent();

    QWidget *_container;
    std::deque<Message> _queue;
    QPointer<SnackBar> _current;
    QTimer _timer;
    QVariantAnimation _appear;
    qreal _shown = 0;
};

} // namespace platform::widgets
