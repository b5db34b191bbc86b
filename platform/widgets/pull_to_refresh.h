#pragma once

// Pull-to-refresh around a scroll area: pulling down while the list is at its top (mouse drag or
// wheel) draws a refresh circle down from the top edge; letting go past the threshold asks for a
// refresh. F5 asks for one on the desktop. The circle spins until setRefreshing(false).

#include <QAbstractScrollArea>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

class QShortcut;

namespace platform::widgets {

class RefreshIndicator;

class PullToRefresh : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kThreshold = 72;

    // Takes ownership of `area` and lays it out to fill this widget.
    explicit PullToRefresh(QAbstractScrollArea *area, QWidget *parent = nullptr);

    QAbstractScrollArea *area() const { return _area; }
    bool isRefreshing() const { return _refreshing; }
    void setRefreshing(bool refreshing);
    // Starts a refresh as if the user had pulled (F5 does this).
    void refresh();
    qreal pullDistance() const { return _pull; }
    // Where F5 works: by default while the focus is inside this widget.
    void setRefreshKeyContext(Qt::ShortcutContext context);

signals:
    void refreshRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *) override;

private:
    bool atTop() const;
    void setPull(qreal pull);
    void release();
    void placeIndicator();

    QAbstractScrollArea *_area;
    RefreshIndicator *_indicator;
    QShortcut *_refreshKey;
    qreal _pull = 0;
    bool _refreshing = false;
    std::optional<QPointF> _dragStart;
    QTimer _wheelIdle;
    QVariantAnimation _settle;
};

} // namespace platform::widgets
