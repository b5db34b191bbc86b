/*
 * Lays out equal-width tabs with a sliding indicator above a strip of pages, and keeps the two on
 * the same index. A tab click or arrow key goes through TabBar::setCurrentIndex, whose signal
 * makes SwipePages slide; a drag or sideways wheel starts in SwipePages and its signal updates the
 * bar. The echo ends because the bar returns early on an unchanged index and the pages emit only
 * on a change. Both halves draw from an animated value, _indicator or _position, that may lag
 * behind _current.
 */
#include "platform/widgets/tab_view.h"

#include "platform/widgets/animations.h"
#include "platform/widgets/theme_scope.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace platform::widgets {

namespace {
constexpr int kTabHeight = 48;
constexpr qreal kDragThreshold = 10;
} // namespace

// ---- Tab ----

Tab::Tab(const QString &text, const QString &iconName, TabBar *bar) : ButtonBase(bar), _icon(iconName)
{
    setText(text);
    setCheckable(true);
    setAutoExclusive(true);
}

// The label is measured at weight 700, the checked weight, so the hint stays the same when the
// selection changes. An icon adds 26, its 20 plus a gap of 6, and the 32 is padding that
// indicatorFor takes off again.
QSize Tab::sizeHint() const
{
    const qreal label = QFontMetricsF(fontFor(theme(), theme().text.titleSmall.size, 700)).horizontalAdvance(text());
    return {int(std::ceil(label + (_icon.isEmpty() ? 0 : 26) + 32)), _icon.isEmpty() ? kTabHeight : 64};
}

void Tab::addAccessibleState(QAccessible::State &state) const
{
    ButtonBase::addAccessibleState(state);
    state.selected = isChecked();
    state.selectable = true;
}

void Tab::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData &t = theme();
    const bool on = isChecked();
    const QColor color = !isEnabled() ? withAlpha(t.scheme.onSurface, 0.38) : on ? t.scheme.primary : t.scheme.onSurfaceVariant;
    paintInk(painter, QPainterPath([&] {
                 QPainterPath p;
                 p.addRect(rect());
                 return p;
             }()),
             color);
    const QFont font = fontFor(t, t.text.titleSmall.size, on ? 700 : 600);
    painter.setFont(font);
    painter.setPen(color);
    const bool rtl = isRtl(this);
    const qreal label = QFontMetricsF(font).horizontalAdvance(text());
    // Icon and label are centred as one block; with an icon, the block is then cut down to its
    // label part at the end side.
    QRectF row(width() / 2.0 - (label + (_icon.isEmpty() ? 0 : 26)) / 2, 0, label + (_icon.isEmpty() ? 0 : 26), height());
    if (!_icon.isEmpty()) {
        paintIcon(painter, startAligned(row, 20, rtl), _icon, 20, color, on ? IconStyle::Filled : IconStyle::Outlined);
        row = endAligned(row, label, rtl);
    }
    const QTextOption option = singleLine(Qt::AlignCenter, layoutDirection());
    // The two extra pixels on each side keep rounding from clipping the label, and centring keeps
    // it in place.
    painter.drawText(row.adjusted(-2, 0, 2, 0), text(), option);
}

void Tab::keyPressEvent(QKeyEvent *event)
{
    // QAbstractButton would use the arrow keys to move within the exclusive group itself. Ignoring
    // the event passes it up to TabBar::keyPressEvent.
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        event->ignore(); // the bar moves the selection
        return;
    }
    ButtonBase::keyPressEvent(event);
}

// ---- TabBar ----

TabBar::TabBar(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _slide.setDuration(220);
    _slide.setEasingCurve(QEasingCurve::OutCubic);
    connect(&_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _indicator = v.toRectF();
        update();
    });
}

int TabBar::addTab(const QString &text, const QString &iconName)
{
    auto *tab = new Tab(text, iconName, this);
    tab->setObjectName(QStringLiteral("tab_%1").arg(_tabs.size()));
    const int index = count();
    _tabs.push_back(tab);
    // The index is captured once, which holds because tabs are only ever appended.
    connect(tab, &QAbstractButton::clicked, this, [this, index] { setCurrentIndex(index); });
    tab->show();
    updateGeometry();
    // Every tab gets a new geometry, since one more tab narrows the others. This comes before the
    // selection below, which reads the geometry to place the indicator.
    layoutTabs();
    if (_current < 0)
        setCurrentIndex(0);
    return index;
}

Tab *TabBar::tab(int index) const { return index >= 0 && index < count() ? _tabs[size_t(index)] : nullptr; }

void TabBar::setCurrentIndex(int index)
{
    if (index < 0 || index >= count() || index == _current)
        return;
    // setChecked emits toggled but not clicked, so it does not lead back here; auto-exclusivity
    // unchecks the previous tab.
    _current = index;
    _tabs[size_t(index)]->setChecked(true);
    _slide.stop();
    // A null indicator has no place to slide from, so the first selection puts it straight under
    // its tab.
    if (isVisible() && !_indicator.isNull()) {
        _slide.setStartValue(_indicator);
        _slide.setEndValue(indicatorFor(index));
        Animations::start(_slide);
    } else {
        _indicator = indicatorFor(index);
    }
    update();
    emit currentChanged(index);
}

QSize TabBar::sizeHint() const
{
    int w = 0, h = kTabHeight;
    for (const Tab *t : _tabs) {
        w += t->sizeHint().width();
        h = std::max(h, t->sizeHint().height());
    }
    return {w, h};
}

QRectF TabBar::indicatorFor(int index) const
{
    const Tab *t = tab(index);
    if (!t)
        return {};
    // The hint less its padding gives the width of the content, with 24 as the least. In a bar 48
    // high the tab ends at 47, so the indicator spans 45 to 48 and covers the divider.
    const qreal label = std::max(24, t->sizeHint().width() - 32);
    const QRectF g = t->geometry();
    return {g.center().x() - label / 2, g.bottom() - 2, label, 3};
}

void TabBar::layoutTabs()
{
    // Tabs share the width equally (fixed tabs).
    const int n = count();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < n; ++i) {
        // Both edges come from the same formula, so neighbours meet without gaps and the rounding
        // is spread out: a width of 100 with three tabs gives edges 0, 33, 66 and 100.
        const int left = width() * i / n, right = width() * (i + 1) / n;
        QRect r(left, 0, right - left, height() - 1);
        if (rtl)
            r.moveLeft(width() - right);
        _tabs[size_t(i)]->setGeometry(r);
    }
    // During a slide the animation owns _indicator, and writing it here would make it jump.
    if (_slide.state() != QAbstractAnimation::Running)
        _indicator = indicatorFor(_current);
}

void TabBar::resizeEvent(QResizeEvent *) { layoutTabs(); }

void TabBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData &t = _theme.of(this);
    painter.fillRect(QRectF(0, height() - 1, width(), 1), t.dividerColor);
    if (!_indicator.isNull())
        painter.fillPath(roundedRect(_indicator, 1.5, 1.5, 0, 0), t.scheme.primary);
}

void TabBar::keyPressEvent(QKeyEvent *event)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int step = 0;
    if (event->key() == Qt::Key_Right)
        step = rtl ? -1 : 1;
    else if (event->key() == Qt::Key_Left)
        step = rtl ? 1 : -1;
    if (!step) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Stepping past either end stays on the current tab, which setCurrentIndex then ignores; focus
    // still moves to that tab.
    const int next = std::clamp(_current + step, 0, count() - 1);
    setCurrentIndex(next);
    if (Tab *t = tab(next))
        t->setFocus(Qt::TabFocusReason);
    event->accept();
}

// ---- SwipePages ----

SwipePages::SwipePages(QWidget *parent) : QWidget(parent)
{
    _animation.setDuration(260);
    _animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _position = v.toReal();
        place();
    });
}

int SwipePages::addPage(QWidget *page)
{
    // setParent hides the widget, so it has to be shown again; place() then hides it if it is out
    // of view.
    page->setParent(this);
    _pages.push_back(page);
    page->show();
    // The first page becomes current without a currentChanged signal.
    if (_current < 0) {
        _current = 0;
        _position = 0;
    }
    place();
    return count() - 1;
}

QWidget *SwipePages::page(int index) const { return index >= 0 && index < count() ? _pages[size_t(index)] : nullptr; }

void SwipePages::setCurrentIndex(int index, bool animate)
{
    if (index < 0 || index >= count())
        return;
    // An unchanged index still runs the slide, which is how a drag that was too short returns to
    // its page. Only the signal depends on a change, and it is sent as the slide starts, not when
    // it ends.
    const bool changed = index != _current;
    _current = index;
    _animation.stop();
    if (animate && isVisible()) {
        _animation.setStartValue(_position);
        _animation.setEndValue(qreal(index));
        Animations::start(_animation);
    } else {
        _position = index;
        place();
    }
    if (changed)
        emit currentChanged(index);
}

void SwipePages::resizeEvent(QResizeEvent *) { place(); }

void SwipePages::place()
{
    // Page i sits i widths towards the end edge; only pages in view are shown.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < count(); ++i) {
        // With a width of 400 and _position 0.25, page 0 sits at -100 and page 1 at 300; right to
        // left mirrors this to 100 and -300.
        const qreal offset = (i - _position) * width();
        const int x = int(std::lround(rtl ? -offset : offset));
        QWidget *p = _pages[size_t(i)];
        p->setGeometry(x, 0, width(), height());
        p->setVisible(std::abs(i - _position) < 1.0);
    }
}

void SwipePages::settle(int target) { setCurrentIndex(std::clamp(target, 0, count() - 1)); }

void SwipePages::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    _dragStart = event->position();
    _dragFrom = _position;
    _dragging = false;
    // Stopping the slide leaves _position to the pointer, so a drag picks the pages up where they
    // are.
    _animation.stop();
}

void SwipePages::mouseMoveEvent(QMouseEvent *event)
{
    if (!_dragStart || width() == 0)
        return;
    const QPointF delta = event->position() - *_dragStart;
    // A drag begins after more than 10 pixels of mainly horizontal movement. Once begun it stays a
    // drag, whatever direction the pointer takes.
    if (!_dragging && std::abs(delta.x()) > kDragThreshold && std::abs(delta.x()) > std::abs(delta.y()))
        _dragging = true;
    if (!_dragging)
        return;
    const qreal pages = (layoutDirection() == Qt::RightToLeft ? delta.x() : -delta.x()) / width();
    // The pages can be pulled 0.15 of a width beyond either end: with three pages the range is
    // -0.15 to 2.15.
    _position = std::clamp(_dragFrom + pages, -0.15, count() - 0.85);
    place();
}

void SwipePages::mouseReleaseEvent(QMouseEvent *)
{
    if (_dragging) {
        // A quarter of a page decides where the drag lands.
        const qreal moved = _position - _dragFrom;
        // From page 0, a drag to 0.3 rounds up to page 1, while one to 0.2 slides back to page 0.
        // settle() clamps a target beyond the ends.
        const int target = moved > 0.25 ? int(std::ceil(_position)) : moved < -0.25 ? int(std::floor(_position)) : _current;
        settle(target);
    }
    _dragStart.reset();
    _dragging = false;
}

void SwipePages::wheelEvent(QWheelEvent *event)
{
    const int dx = event->angleDelta().x();
    // A purely vertical wheel is left to the parent, so a scroll area around the pages keeps
    // working.
    if (dx == 0) {
        event->ignore();
        return;
    }
    // Fine-grained devices send small deltas, so they are added up until they reach 120, one notch
    // of a common wheel. Left to right, a negative sum steps forward. What exceeds 120 is dropped,
    // so one event turns at most one page.
    _wheel += dx;
    if (std::abs(_wheel) >= 120) {
        const int step = (_wheel > 0) == (layoutDirection() == Qt::RightToLeft) ? 1 : -1;
        _wheel = 0;
        settle(_current + step);
    }
    event->accept();
}

// ---- TabView ----

TabView::TabView(QWidget *parent) : QWidget(parent), _bar(new TabBar(this)), _pages(new SwipePages(this))
{
    _bar->setObjectName(QStringLiteral("tab_bar"));
    _pages->setObjectName(QStringLiteral("tab_pages"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_bar);
    column->addWidget(_pages, 1);
    connect(_bar, &TabBar::currentChanged, _pages, [this](int index) { _pages->setCurrentIndex(index); });
    // Clicks and drags both pass through here, so this view's own signal is sent once for each
    // page change.
    connect(_pages, &SwipePages::currentChanged, this, [this](int index) {
        _bar->setCurrentIndex(index);
        emit currentChanged(index);
    });
}

int TabView::addTab(QWidget *page, const QString &text, const QString &iconName)
{
    // The page goes in before its tab: adding the first tab selects index 0 at once, and
    // SwipePages ignores an index it has no page for. Adding both together also keeps tab and page
    // indices equal.
    _pages->addPage(page);
    return _bar->addTab(text, iconName);
}

void TabView::setCurrentIndex(int index) { _bar->setCurrentIndex(index); }

} // namespace platform::widgets
