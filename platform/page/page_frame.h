#pragma once

// The frame every page shares: an optional top bar (title, back action, actions at the end) over a
// body whose sections stand in one centred column at most `contentWidth` wide, spaced by the
// theme's spacing scale. A scrolling body keeps its position while sections reload.

#include <QPointer>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace platform::widgets {
class PullToRefresh;
class TopBar;
}

namespace platform::page {

struct PageFrameOptions {
    QString title;          // no top bar when empty and without a back action
    bool showBack = false;  // a back action at the start of the top bar
    QString backLabel;      // its accessible name
    int contentWidth = 760;
    bool scrolls = true;
};

class PageFrame : public QWidget {
    Q_OBJECT
public:
    explicit PageFrame(const PageFrameOptions &options, QWidget *parent = nullptr);

    platform::widgets::TopBar *topBar() const { return _topBar; }
    // Adds an action at the end edge of the top bar (the frame must have a title).
    void addTopAction(QWidget *action);
    // Appends a section to the body column.
    void addBodyWidget(QWidget *section, int stretch = 0, Qt::Alignment alignment = {});
    // Space that grows: later sections sit at the bottom.
    void addBodyStretch();
    // Floats `button` (an extended floating button, say) over the body at its bottom end corner.
    void setFloatingAction(QWidget *button);
    QWidget *floatingAction() const { return _floating; }
    // Null for a body that does not scroll.
    QScrollArea *scrollArea() const { return _scroll; }
    // Puts the scrolling body under a pull-to-refresh (F5 included); made once, on first call.
    platform::widgets::PullToRefresh *pullToRefresh();

signals:
    // The top bar's back action, Escape excepted (the router handles that).
    void backRequested();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applySpacing();
    void keepScrollPosition();
    void placeFloatingAction();

    platform::widgets::TopBar *_topBar = nullptr;
    QScrollArea *_scroll = nullptr;
    platform::widgets::PullToRefresh *_refresh = nullptr;
    QVBoxLayout *_column = nullptr;
    QPointer<QWidget> _floating;
    int _scrollValue = 0;
    bool _restoringScroll = false;
};

} // namespace platform::page
