#pragma once

// A row of controls wider than its room, scrolled sideways without a bar: the wheel scrolls it,
// the focus brings its control into view, and each end that hides something fades into the
// ground under an arrow that scrolls towards it.

#include <QScrollArea>

namespace platform::widgets {

class ScrollRowEdge;

class ScrollRow : public QScrollArea {
    Q_OBJECT
public:
    // Takes `row` (laid out at its size hint) as the scrolled content.
    explicit ScrollRow(QWidget *row, QWidget *parent = nullptr);

    // Whether part of the row lies beyond the start (right in right-to-left) or the end edge.
    bool hidesStart() const;
    bool hidesEnd() const;
    // Scrolls most of a view towards the start or the end.
    void pageTowardsStart();
    void pageTowardsEnd();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent *event) override;

private:
    void followFocus(QWidget *now);
    void placeEdges();
    int pageStep() const;

    ScrollRowEdge *_startEdge;
    ScrollRowEdge *_endEdge;
};

} // namespace platform::widgets
