#include "platform/widgets/keyed_list_view.h"

#include "platform/widgets/accessibility.h"
#include "platform/widgets/cached_source_effect.h"

#include <QApplication>
#include <QEasingCurve>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>
#include <stdexcept>

namespace platform::widgets {

namespace {

constexpr int kEntranceBaseMs = 420;
constexpr int kEntranceStepMs = 70;
constexpr int kEntranceMaxIndex = 10;
constexpr qreal kEntranceSlide = 24;
// Rows made at once whatever is on screen, so a short list is whole from the start; longer lists
// make the rest as they come within a screen's height of the view.
constexpr std::size_t kEagerRows = 24;

int entranceDuration(int index) { return kEntranceBaseMs + kEntranceStepMs * std::clamp(index, 0, kEntranceMaxIndex); }

int measuredHeight(const QWidget *widget, int width)
{
    int height = widget->hasHeightForWidth() ? widget->heightForWidth(width) : -1;
    if (height < 0)
        height = widget->sizeHint().height();
    return std::clamp(height, widget->minimumHeight(), widget->maximumHeight());
}

// A focusable widget of the row: the row itself, else its first control in focus order.
QWidget *focusTargetIn(QWidget *row)
{
    const auto accepts = [row](QWidget *w) {
        return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && (w == row || w->isVisibleTo(row));
    };
    if (accepts(row))
        return row;
    for (QWidget *w = row->nextInFocusChain(); w && w != row && row->isAncestorOf(w); w = w->nextInFocusChain())
        if (accepts(w))
            return w;
    return nullptr;
}

} // namespace

// Holds the rows and places them one under another; no QLayout, so a change costs one pass over
// the rows instead of a layout of the whole column.
class KeyedListCanvas final : public QWidget, public AccessibleControl {
public:
    struct Row {
        QString key;
        QWidget *widget = nullptr; // null until the row comes near the view
        int top = 0;
        int height = -1; // -1: measure on the next layout
    };

    explicit KeyedListCanvas(KeyedListView *view) : QWidget(view), _view(view) { registerAccessibility(); }

    QAccessible::Role accessibleRole() const override { return QAccessible::List; }

    KeyedListView::RowFactory factory;
    std::vector<Row> rows;
    QHash<QString, int> indexByKey;
    QHash<const QWidget *, QString> keyByWidget;
    QMargins margins;
    int spacing = 0;
    int maxRowWidth = QWIDGETSIZE_MAX;
    // The rows entering, by position on screen, while the entrance runs.
    std::vector<QWidget *> entering;
    qreal entranceElapsedMs = -1;

    void setRows(const std::vector<QString> &keys)
    {
        std::vector<Row> next;
        next.reserve(keys.size());
        QHash<QString, int> nextIndex;
        nextIndex.reserve(qsizetype(keys.size()));
        bool reordered = false;
        int lastReused = -1;
        for (const QString &key : keys) {
            if (nextIndex.contains(key))
                continue;
            nextIndex.insert(key, int(next.size()));
            if (const auto old = indexByKey.find(key); old != indexByKey.end()) {
                Row &kept = rows[std::size_t(*old)];
                reordered = reordered || *old < lastReused;
                lastReused = *old;
                next.push_back(kept);
                kept.widget = nullptr; // moved
            } else {
                next.push_back(Row{key, nullptr, 0, -1});
                reordered = true;
            }
        }
        for (Row &gone : rows) {
            if (!gone.widget)
                continue;
            keyByWidget.remove(gone.widget);
            std::erase(entering, gone.widget);
            gone.widget->hide();
            gone.widget->deleteLater(); // it may be the sender of the signal that led here
        }
        rows = std::move(next);
        indexByKey = std::move(nextIndex);
        _tabOrderStale = _tabOrderStale || reordered;
        layoutRows();
        // Showing the new rows asked this canvas for a layout; they were measured just now.
        QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
    }

    // The widget of row `index`, made now if it was not yet.
    QWidget *made(std::size_t index)
    {
        Row &row = rows[index];
        if (!row.widget) {
            row.widget = adopt(factory(row.key), row.key);
            row.height = -1;
            _tabOrderStale = true;
        }
        return row.widget;
    }

    void invalidate(const QString &key)
    {
        if (const auto it = indexByKey.find(key); it != indexByKey.end())
            rows[std::size_t(*it)].height = -1;
        scheduleLayout();
    }

    void scheduleLayout()
    {
        if (_layoutPending)
            return;
        _layoutPending = true;
        QMetaObject::invokeMethod(this, [this] { layoutRows(); }, Qt::QueuedConnection);
    }

    // Makes the rows near the view, measures the rows that need it and places every row; one pass.
    // Rows not made yet take the average height of those measured.
    void layoutRows()
    {
        _layoutPending = false;
        const int width = _view->viewport()->width();
        const bool widthChanged = width != _measuredWidth;
        _measuredWidth = width;
        const int available = std::max(0, width - margins.left() - margins.right());
        const int rowWidth = std::min(available, maxRowWidth);
        // A row narrower than the view stands in its middle (a reading column in a wide window).
        const int rowLeft = margins.left() + (available - rowWidth) / 2;
        const int viewTop = _view->verticalScrollBar()->value();
        const int viewHeight = _view->viewport()->height();
        const int makeFrom = viewTop - viewHeight, makeTo = viewTop + 2 * viewHeight;
        // The first made row on screen stays where it is on screen, whatever the rows above it
        // turn out to measure (rows made late, a better guess for those not made).
        int anchor = -1;
        const int anchorTop = viewTop > 0 ? anchorRow(viewTop, viewTop + viewHeight, anchor) : 0;

        int y = margins.top();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            Row &row = rows[i];
            const int guess = row.widget && row.height >= 0 ? row.height : estimatedHeight();
            const bool makeNow = !row.widget && (i < kEagerRows || (y + guess >= makeFrom && y <= makeTo));
            if (makeNow)
                made(i);
            if (row.widget) {
                if (row.height < 0 || widthChanged) {
                    row.height = measuredHeight(row.widget, rowWidth);
                    _measuredTotal += row.height;
                    ++_measuredCount;
                }
                row.widget->setGeometry(rowLeft, y + entranceOffset(row.widget), rowWidth, row.height);
            }
            row.top = y;
            y += (row.widget ? row.height : guess) + (i + 1 < rows.size() ? spacing : 0);
        }
        resize(width, y + margins.bottom());
        if (_tabOrderStale)
            followVisualOrderWithTab();
        if (anchor >= 0 && rows[std::size_t(anchor)].top != anchorTop)
            _view->verticalScrollBar()->setValue(viewTop + rows[std::size_t(anchor)].top - anchorTop);
    }

    void applyEntrance(qreal elapsedMs)
    {
        entranceElapsedMs = elapsedMs;
        for (std::size_t i = 0; i < entering.size(); ++i) {
            QWidget *w = entering[i];
            if (auto *effect = dynamic_cast<OpacityEffect *>(w->graphicsEffect()))
                effect->setOpacity(entranceProgress(int(i)));
            if (const auto it = keyByWidget.find(w); it != keyByWidget.end()) {
                const Row &row = rows[std::size_t(indexByKey.value(*it))];
                w->move(w->x(), row.top + entranceOffset(w));
            }
        }
    }

    void endEntrance()
    {
        for (QWidget *w : entering)
            if (keyByWidget.contains(w))
                w->setGraphicsEffect(nullptr);
        entering.clear();
        entranceElapsedMs = -1;
        layoutRows();
    }

protected:
    bool event(QEvent *event) override
    {
        // A child changed its size hint. Rows with a layout said which one through eventFilter;
        // otherwise measure them all.
        if (event->type() == QEvent::LayoutRequest) {
            if (!_rowsAskedForLayout)
                for (Row &row : rows)
                    if (row.widget)
                        row.height = -1;
            _rowsAskedForLayout = false;
            scheduleLayout();
        }
        return QWidget::event(event);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest) {
            if (const auto it = keyByWidget.find(static_cast<QWidget *>(watched)); it != keyByWidget.end()) {
                rows[std::size_t(indexByKey.value(*it))].height = -1;
                _rowsAskedForLayout = true;
                scheduleLayout();
            }
        }
        return QWidget::eventFilter(watched, event);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        const int current = focusedRow();
        const int last = int(rows.size()) - 1;
        if (current < 0 || (event->modifiers().toInt() & ~int(Qt::KeypadModifier)) != 0) {
            QWidget::keyPressEvent(event);
            return;
        }
        int target = current;
        switch (event->key()) {
        case Qt::Key_Up: target = current - 1; break;
        case Qt::Key_Down: target = current + 1; break;
        case Qt::Key_Home: target = 0; break;
        case Qt::Key_End: target = last; break;
        default: QWidget::keyPressEvent(event); return;
        }
        target = std::clamp(target, 0, last);
        QWidget *row = made(std::size_t(target));
        layoutRows();
        if (QWidget *focus = focusTargetIn(row))
            focus->setFocus(Qt::TabFocusReason);
        _view->ensureWidgetVisible(row, 0, spacing);
        event->accept();
    }

private:
    QWidget *adopt(QWidget *widget, const QString &key)
    {
        Q_ASSERT(widget);
        widget->setParent(this);
        widget->installEventFilter(this);
        keyByWidget.insert(widget, key);
        widget->show();
        return widget;
    }

    // Tab walks the rows in the order they are shown, whatever order they were created in.
    void followVisualOrderWithTab()
    {
        _tabOrderStale = false;
        QWidget *previous = nullptr;
        for (const Row &row : rows) {
            if (!row.widget)
                continue;
            if (previous)
                QWidget::setTabOrder(previous, row.widget);
            previous = row.widget;
        }
    }

    // The first row laid out before that shows between `top` and `bottom`; its top, or 0 (anchor -1).
    int anchorRow(int top, int bottom, int &anchor) const
    {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Row &row = rows[i];
            if (row.top >= bottom)
                break;
            if (row.widget && row.height >= 0 && row.top + row.height > top) {
                anchor = int(i);
                return row.top;
            }
        }
        return 0;
    }

    int estimatedHeight() const { return _measuredCount ? int(_measuredTotal / _measuredCount) : 0; }


    int focusedRow() const
    {
        QWidget *w = QApplication::focusWidget();
        while (w && w->parentWidget() != this)
            w = w->parentWidget();
        if (!w)
            return -1;
        const auto it = keyByWidget.find(w);
        return it == keyByWidget.end() ? -1 : indexByKey.value(*it, -1);
    }

    qreal entranceProgress(int position) const
    {
        if (entranceElapsedMs < 0)
            return 1;
        const qreal t = std::clamp(entranceElapsedMs / entranceDuration(position), 0.0, 1.0);
        return QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t);
    }

    int entranceOffset(const QWidget *w) const
    {
        if (entranceElapsedMs < 0)
            return 0;
        const auto it = std::find(entering.begin(), entering.end(), w);
        if (it == entering.end())
            return 0;
        return qRound((1 - entranceProgress(int(it - entering.begin()))) * kEntranceSlide);
    }

    KeyedListView *_view;
    int _measuredWidth = -1;
    bool _layoutPending = false;
    bool _rowsAskedForLayout = false;
    bool _tabOrderStale = false;
    qint64 _measuredTotal = 0;
    qint64 _measuredCount = 0;
};

KeyedListView::KeyedListView(QWidget *parent) : QScrollArea(parent), _canvas(new KeyedListCanvas(this))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false); // the canvas sizes itself to its rows
    setWidget(_canvas);
    viewport()->setAutoFillBackground(false);
    _canvas->setAutoFillBackground(false);

    // Rows not made yet are made as they come near the view.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, _canvas, [this] { _canvas->scheduleLayout(); });

    _entrance.setStartValue(0.0);
    _entrance.setEndValue(qreal(entranceDuration(kEntranceMaxIndex)));
    _entrance.setDuration(entranceDuration(kEntranceMaxIndex));
    connect(&_entrance, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { _canvas->applyEntrance(value.toReal()); });
    connect(&_entrance, &QVariantAnimation::finished, this, [this] { _canvas->endEntrance(); });
}

KeyedListView::~KeyedListView() = default;

void KeyedListView::setRowFactory(RowFactory factory) { _canvas->factory = std::move(factory); }

void KeyedListView::setRows(const std::vector<QString> &keys)
{
    _canvas->setRows(keys);
    startEntranceIfFirstShow();
    emit rowsChanged();
}

void KeyedListView::invalidateRow(const QString &key) { _canvas->invalidate(key); }

int KeyedListView::count() const { return int(_canvas->rows.size()); }

QString KeyedListView::keyAt(int index) const { return _canvas->rows.at(std::size_t(index)).key; }

int KeyedListView::indexOf(const QString &key) const { return _canvas->indexByKey.value(key, -1); }

QWidget *KeyedListView::rowAt(int index) const
{
    if (index < 0 || std::size_t(index) >= _canvas->rows.size())
        throw std::out_of_range("KeyedListView::rowAt");
    if (_canvas->rows[std::size_t(index)].widget)
        return _canvas->rows[std::size_t(index)].widget;
    QWidget *row = _canvas->made(std::size_t(index));
    _canvas->scheduleLayout();
    return row;
}

QWidget *KeyedListView::madeRow(const QString &key) const
{
    const int index = indexOf(key);
    return index < 0 ? nullptr : _canvas->rows[std::size_t(index)].widget;
}

QWidget *KeyedListView::row(const QString &key) const
{
    const int index = indexOf(key);
    return index < 0 ? nullptr : rowAt(index);
}

void KeyedListView::setSpacing(int spacing)
{
    _canvas->spacing = spacing;
    _canvas->layoutRows();
}

int KeyedListView::spacing() const { return _canvas->spacing; }

void KeyedListView::setRowMargins(const QMargins &margins)
{
    _canvas->margins = margins;
    _canvas->layoutRows();
}

void KeyedListView::setMaxRowWidth(int width)
{
    _canvas->maxRowWidth = width;
    _canvas->layoutRows();
}

void KeyedListView::setEntranceAnimated(bool animated)
{
    _entranceAnimated = animated;
    if (!animated && _entrance.state() == QAbstractAnimation::Running) {
        _entrance.stop();
        _canvas->endEntrance();
    }
}

bool KeyedListView::isEntranceRunning() const { return _entrance.state() == QAbstractAnimation::Running; }

void KeyedListView::layoutNow() { _canvas->layoutRows(); }

bool KeyedListView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Resize)
        _canvas->layoutRows();
    return QScrollArea::viewportEvent(event);
}

void KeyedListView::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    startEntranceIfFirstShow();
}

// The rows on screen the first time the list is visible with rows enter; rows below the fold and
// every later change appear without it.
void KeyedListView::startEntranceIfFirstShow()
{
    if (_entranceDone || !isVisible() || _canvas->rows.empty())
        return;
    _entranceDone = true;
    if (!_entranceAnimated)
        return;
    _canvas->layoutRows();
    const int bottom = verticalScrollBar()->value() + viewport()->height();
    for (const KeyedListCanvas::Row &row : _canvas->rows) {
        if (row.top >= bottom || !row.widget)
            break;
        auto *effect = new OpacityEffect(row.widget);
        effect->setOpacity(0);
        row.widget->setGraphicsEffect(effect);
        _canvas->entering.push_back(row.widget);
    }
    _canvas->applyEntrance(0);
    _entrance.start();
}

} // namespace platform::widgets
