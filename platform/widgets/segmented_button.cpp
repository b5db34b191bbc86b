/*
 * Draws a row of joined buttons that share one choice and keeps their checked states, the selected
 * index and the layout in step. A click on a segment and an arrow key both end in select(), which
 * stores the index, checks the matching segment, lays the row out again and only then reports a
 * change made by the user. Each segment paints its own part of the outline, and finds out from the
 * group's list whether it sits at an end.
 */
#include "platform/widgets/segmented_button.h"

#include "platform/widgets/theme_scope.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace platform::widgets {

Segment::Segment(const QString &text, const QString &iconName, SegmentedButton *group)
    : ButtonBase(group), _group(group), _icon(iconName)
{
    setText(text);
    setCheckable(true);
}

QFont Segment::labelFont() const
{
    const ThemeData &t = theme();
    return fontFor(t, t.text.labelLarge.size, isChecked() ? 700 : 600);
}

QSize Segment::sizeHint() const
{
    const bool glyph = !_icon.isEmpty() || isChecked();
    return _sizeHint.get({&theme(), text(), glyph}, [&] {
        const ThemeData &t = theme();
        const SegmentMetrics &m = t.segmentedButton.metrics;
        // Measured at weight 700, which labelFont() uses for a checked segment, so the label's
        // share of the width is the same in both states.
        const qreal label = QFontMetricsF(fontFor(t, t.text.labelLarge.size, 700)).horizontalAdvance(text());
        // Room for the check mark is always kept, so choosing a segment never widens it.
        const qreal glyphRoom = m.iconSize + m.iconGap;
        return QSize(int(std::ceil(label + (glyph ? glyphRoom : 0) + 2 * m.padding + glyphRoom)), m.height);
    });
}

// A click would normally toggle the button itself. Here the group decides, so clicking the
// selected segment leaves it checked unless the group is clearable.
void Segment::nextCheckState() { _group->segmentActivated(this); }

void Segment::keyPressEvent(QKeyEvent *event)
{
    // Arrows choose within the group (the group handles them) instead of moving focus away.
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        // Qt passes an ignored key event on to the parent widget, which is how it reaches
        // SegmentedButton::keyPressEvent().
        event->ignore();
        return;
    }
    ButtonBase::keyPressEvent(event);
}

void Segment::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData &t = theme();
    const SegmentedButtonStyle &s = t.segmentedButton;
    const SegmentMetrics &m = s.metrics;
    const auto &all = _group->_segments;
    const bool first = !all.empty() && all.front() == this, last = !all.empty() && all.back() == this;
    // Only the outer ends are rounded; which physical side that is depends on the direction.
    const bool rtl = isRtl(this);
    const bool roundLeft = rtl ? last : first, roundRight = rtl ? first : last;
    const qreal r = t.controlRadius;
    // Neighbours share one divider. Except at a rounded right end, the box runs 1 px past the
    // widget: with a 1 px border, a segment 100 px wide strokes its right edge from 100 to 101,
    // which is clipped, and the next segment's left edge is the line seen.
    const QRectF box = QRectF(rect()).adjusted(0, 0, roundRight ? 0 : 1, 0);
    const QPainterPath shape = roundedRect(box, roundLeft ? r : 0, roundRight ? r : 0, roundRight ? r : 0, roundLeft ? r : 0);
    const bool on = isChecked();
    QColor fill = on ? s.selectedBackground : s.background;
    QColor fore = on ? s.selectedForeground : s.foreground;
    if (!isEnabled()) {
        fill = on ? withAlpha(t.scheme.onSurface, 0.12) : Qt::transparent;
        fore = withAlpha(t.scheme.onSurface, 0.38);
    }
    painter.fillPath(shape, fill);
    paintInk(painter, shape, fore);
    const qreal w = t.borderWidth;
    painter.setPen(QPen(isEnabled() ? s.outline : withAlpha(t.scheme.onSurface, 0.12), w));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(roundedRect(box.adjusted(w / 2, w / 2, -w / 2, -w / 2), roundLeft ? r : 0, roundRight ? r : 0,
                                 roundRight ? r : 0, roundLeft ? r : 0));

    const QFont font = labelFont();
    const qreal label = QFontMetricsF(font).horizontalAdvance(text());
    const QString glyph = on ? QStringLiteral("check") : _icon;
    const qreal content = label + (glyph.isEmpty() ? 0 : m.iconSize + m.iconGap);
    // Icon and label are centred as one block. With a 60 px label, an 18 px icon and an 8 px gap
    // the content is 86, so in a 120 px box it begins at 17.
    QRectF row(box.center().x() - content / 2, 0, content, height());
    if (!glyph.isEmpty()) {
        paintIcon(painter, startAligned(row, m.iconSize, rtl), glyph, m.iconSize, fore);
        row = endAligned(row, label, rtl);
    }
    painter.setFont(font);
    painter.setPen(fore);
    const QTextOption option = singleLine(Qt::AlignCenter, layoutDirection());
    // Widening both sides equally keeps the centred text in place and leaves slack for glyphs that
    // reach past the measured advance.
    painter.drawText(row.adjusted(-2, 0, 2, 0), text(), option);
}

SegmentedButton::SegmentedButton(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(QString());
}

int SegmentedButton::addSegment(const QString &text, const QString &iconName)
{
    auto *segment = new Segment(text, iconName, this);
    segment->setObjectName(QStringLiteral("segment_%1").arg(_segments.size()));
    _segments.push_back(segment);
    // A child added to a parent that is already on screen stays hidden until it is shown.
    segment->show();
    updateGeometry();
    layoutSegments();
    return count() - 1;
}

Segment *SegmentedButton::segment(int index) const
{
    return index >= 0 && index < count() ? _segments[size_t(index)] : nullptr;
}

void SegmentedButton::setSelectedIndex(int index) { select(index, false); }

void SegmentedButton::segmentActivated(Segment *segment)
{
    const int index = int(std::find(_segments.begin(), _segments.end(), segment) - _segments.begin());
    if (index == _selected) {
        if (_clearable)
            select(-1, true);
        return;
    }
    select(index, true);
}

// The only place that changes the selection. Any index out of range clears it: with three
// segments, 3 becomes -1. The checked states are set even if the index is unchanged, and the
// signal comes last, so its receivers see the finished state.
void SegmentedButton::select(int index, bool byUser)
{
    if (index < -1 || index >= count())
        index = -1;
    const bool changed = index != _selected;
    _selected = index;
    for (int i = 0; i < count(); ++i)
        _segments[size_t(i)]->setChecked(i == index);
    layoutSegments();
    if (changed && byUser)
        emit selectionChanged(index);
}

QSize SegmentedButton::sizeHint() const
{
    int widest = 0;
    for (const Segment *s : _segments)
        widest = std::max(widest, s->sizeHint().width());
    // Since all segments get equal widths, the widest sets the size: hints of 80, 100 and 90 give
    // 300.
    return {widest * count(), ThemeScope::of(this).segmentedButton.metrics.height};
}

void SegmentedButton::resizeEvent(QResizeEvent *) { layoutSegments(); }

void SegmentedButton::layoutSegments()
{
    if (_segments.empty())
        return;
    // Equal widths, like Material's segmented buttons; the first segment sits at the start edge.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int n = count();
    for (int i = 0; i < n; ++i) {
        // Computing both edges from the full width spreads the rounding without gaps: 100 px for
        // three segments gives edges 0, 33, 66 and 100. Right-to-left mirrors them, so the first
        // segment covers 67 to 100.
        const int left = width() * i / n, right = width() * (i + 1) / n;
        QRect r(left, 0, right - left, height());
        if (rtl)
            r.moveLeft(width() - right);
        _segments[size_t(i)]->setGeometry(r);
        // An unchanged geometry triggers no repaint, yet a segment may have lost its rounded end
        // to one added after it.
        _segments[size_t(i)]->update();
    }
}

void SegmentedButton::keyPressEvent(QKeyEvent *event)
{
    // Arrow keys move the choice in reading order.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int step = 0;
    if (event->key() == Qt::Key_Right)
        step = rtl ? -1 : 1;
    else if (event->key() == Qt::Key_Left)
        step = rtl ? 1 : -1;
    if (step == 0 || count() == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The choice stops at the ends instead of wrapping. With nothing selected (-1), either arrow
    // lands on index 0. The check for an empty group above also keeps the clamp's upper bound from
    // falling below its lower one.
    const int next = std::clamp(_selected + step, 0, count() - 1);
    if (next != _selected) {
        select(next, true);
        _segments[size_t(next)]->setFocus(Qt::TabFocusReason);
    }
    // Accepted even when the choice is already at the end, so the key goes no further up the
    // parents.
    event->accept();
}

} // namespace platform::widgets
