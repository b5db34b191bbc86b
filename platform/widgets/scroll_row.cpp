/*
 * Shows a row of controls at its natural width in a scroll area without visible bars, as high as
 * the row itself. The wheel, clicks on the two edges and keyboard focus all act by setting the
 * hidden horizontal bar's value. Scrolling, range changes, resizes and direction changes then lead
 * to placeEdges, which decides where each edge lies and whether it shows. The edges are children
 * of the scroll area, not of the row, so they stay in place while the content moves.
 */
#include "platform/widgets/scroll_row.h"

#include "platform/widgets/icon.h"
#include "platform/widgets/paint.h"

#include <QApplication>
#include <QLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <cstdlib>

namespace platform::widgets {

namespace {
constexpr int kEdgeWidth = 48;
constexpr int kArrowSize = 20;
constexpr int kFocusMargin = 24; // room kept beside a control the focus brought into view
} // namespace

// One end of the row: the ground colour fading in over what is hidden, with an arrow at the edge.
// Shown only while that end hides something; a click on it scrolls that way.
class ScrollRowEdge : public QWidget {
public:
    ScrollRowEdge(ScrollRow *row, bool start) : QWidget(row), _row(row), _start(start)
    {
        setCursor(Qt::PointingHandCursor);
        hide();
    }

    // Whether this end lies at the widget's left.
    bool atLeft() const { return _start != isRtl(_row); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QColor ground = _row->palette().color(QPalette::Window);
        QColor clear = ground;
        clear.setAlpha(0);
        // Runs from the outer side inwards. The solid 45% is about 22 of 48 pixels, just enough to
        // lie behind the arrow, which ends at 22.
        QLinearGradient fade(atLeft() ? rect().topLeft() : rect().topRight(), atLeft() ? rect().topRight() : rect().topLeft());
        fade.setColorAt(0, ground);
        fade.setColorAt(0.45, ground);
        fade.setColorAt(1, clear);
        painter.fillRect(rect(), fade);
        const QRectF arrow(atLeft() ? 2 : width() - kArrowSize - 2, (height() - kArrowSize) / 2.0, kArrowSize, kArrowSize);
        painter.setRenderHint(QPainter::Antialiasing);
        paintIcon(painter, arrow, atLeft() ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"), kArrowSize,
                  _row->palette().color(QPalette::WindowText));
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return QWidget::mousePressEvent(event);
        _start ? _row->pageTowardsStart() : _row->pageTowardsEnd();
    }

private:
    ScrollRow *_row;
    bool _start;
};

ScrollRow::ScrollRow(QWidget *row, QWidget *parent)
    : QScrollArea(parent), _startEdge(new ScrollRowEdge(this, true)), _endEdge(new ScrollRowEdge(this, false))
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The scroll area does not resize its widget, so the row must follow its own layout when
    // controls are added or change size.
    if (row->layout())
        row->layout()->setSizeConstraint(QLayout::SetFixedSize);
    setWidget(row);
    row->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    viewport()->installEventFilter(this);
    row->installEventFilter(this);
    setFixedHeight(row->sizeHint().height());
    // The range changes when the row or the view changes width, which can hide or uncover an end
    // without any scrolling.
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, &ScrollRow::placeEdges);
    // The signal covers the whole application; followFocus drops what lies outside this row.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { followFocus(now); });
}

// A QScrollArea mirrors its content, not its bar's value: the minimum shows the start in either
// direction.
bool ScrollRow::hidesStart() const
{
    const QScrollBar *bar = horizontalScrollBar();
    return bar->value() > bar->minimum();
}

bool ScrollRow::hidesEnd() const
{
    const QScrollBar *bar = horizontalScrollBar();
    return bar->value() < bar->maximum();
}

// A quarter of the view stays visible as context: 400 wide moves by 300. The bar clamps any
// overshoot.
int ScrollRow::pageStep() const { return std::max(kEdgeWidth, viewport()->width() * 3 / 4); }

void ScrollRow::pageTowardsStart() { horizontalScrollBar()->setValue(horizontalScrollBar()->value() - pageStep()); }

void ScrollRow::pageTowardsEnd() { horizontalScrollBar()->setValue(horizontalScrollBar()->value() + pageStep()); }

bool ScrollRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == viewport() && event->type() == QEvent::Wheel) {
        const QPoint delta = static_cast<QWheelEvent *>(event)->angleDelta();
        QScrollBar *bar = horizontalScrollBar();
        // The stronger axis wins, so an ordinary vertical wheel works too. A notch of 120 gives 15
        // steps, or 30 pixels.
        const int steps = (std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y()) / 8;
        bar->setValue(bar->value() - steps * 2);
        // Consumed even at the ends of the row, so a surrounding view does not scroll instead.
        return true;
    }
    // The row's layout has changed: the fixed height is taken again, and the event still goes on
    // to the row.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        setFixedHeight(widget()->sizeHint().height());
    return QScrollArea::eventFilter(watched, event);
}

void ScrollRow::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    placeEdges();
}

void ScrollRow::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    placeEdges();
}

void ScrollRow::changeEvent(QEvent *event)
{
    QScrollArea::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        placeEdges();
}

void ScrollRow::placeEdges()
{
    const QRect view = viewport()->geometry();
    for (ScrollRowEdge *edge : {_startEdge, _endEdge}) {
        const bool hides = edge == _startEdge ? hidesStart() : hidesEnd();
        // QRect::right() is inclusive: in a view on 0 to 399 the right edge starts at 352.
        edge->setGeometry(edge->atLeft() ? view.left() : view.right() - kEdgeWidth + 1, view.top(), kEdgeWidth, view.height());
        edge->setVisible(hides);
        edge->raise();
        edge->update();
    }
}

// QScrollArea::ensureWidgetVisible takes the bar's value for a left offset, which a right-to-left
// row mirrors: the focused control is brought into view here, by its place on screen.
void ScrollRow::followFocus(QWidget *now)
{
    QWidget *row = widget();
    if (!now || !row || !row->isAncestorOf(now))
        return;
    // Comes to 48, the full edge width, so the focused control clears the fade.
    const int margin = kFocusMargin + kEdgeWidth / 2;
    const QRect wanted = QRect(now->mapTo(row, QPoint()), now->size()).adjusted(-margin, 0, margin, 0);
    const int view = viewport()->width();
    int x = row->x(); // the row's left edge in the viewport
    // In a view of 400 with the row at 0, a control on 500 to 599 is wanted up to 647, so x
    // becomes -248. The left side is checked last and wins when the control is wider than the
    // view.
    if (x + wanted.right() >= view)
        x = view - wanted.right() - 1;
    if (x + wanted.left() < 0)
        x = -wanted.left();
    // Left to right the value is -x, here 248. Right to left, value 0 has the right ends aligned,
    // so a row of 1000 gives -248 - 400 + 1000 = 352.
    horizontalScrollBar()->setValue(isRtl(this) ? x - view + row->width() : -x);
}

} // namespace platform::widgets
