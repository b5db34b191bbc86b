/*
 * Draws checkable chips, measures them and moves the focus between neighbours. sizeHint() and
 * paintEvent() both build on leadingGlyph(), labelFont() and the theme's ChipMetrics, so a spacing
 * changed in one has to change in the other or the label no longer fits. Checking a chip can swap
 * its glyph and so its width, which is why a toggle asks for new geometry as well as a repaint.
 */
#include "platform/widgets/chip.h"

#include "platform/widgets/theme_scope.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>

#include <cmath>

namespace platform::widgets {

Chip::Chip(const QString &text, bool showsCheckMark, QWidget *parent) : ButtonBase(parent), _checkMark(showsCheckMark)
{
    setText(text);
    setCheckable(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::toggled, this, [this] {
        updateGeometry();
        update();
    });
}

void Chip::setIconName(const QString &name)
{
    _icon = name;
    updateGeometry();
    update();
}

void Chip::keyPressEvent(QKeyEvent *event)
{
    // Chips that exclude each other move and choose with the arrows as radio buttons do; the others
    // only move the focus along their row, in reading order.
    const bool horizontal = event->key() == Qt::Key_Left || event->key() == Qt::Key_Right;
    if (!horizontal || autoExclusive() || event->modifiers() != Qt::NoModifier) {
        ButtonBase::keyPressEvent(event);
        return;
    }
    // Forward follows the reading direction: Right in a left-to-right row compares false with
    // false and goes forward, Left there compares true with false and goes back.
    const bool forward = (event->key() == Qt::Key_Left) == (layoutDirection() == Qt::RightToLeft);
    if (Chip *next = neighbour(forward))
        next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Accepted at the end of the row too, so the key does not travel on to the parent.
    event->accept();
}

// The next (or previous) chip of the same parent that can take the focus.
Chip *Chip::neighbour(bool forward) const
{
    if (!parentWidget())
        return nullptr;
    // The row follows the parent's child order, not positions on screen. This chip is kept
    // whatever its state: were it filtered out, indexOf() would give -1 and a forward step would
    // land on index 0.
    QList<Chip *> row;
    for (Chip *chip : parentWidget()->findChildren<Chip *>(QString(), Qt::FindDirectChildrenOnly))
        if (chip == this || (chip->isVisibleTo(parentWidget()) && chip->isEnabled() && (chip->focusPolicy() & Qt::TabFocus)))
            row << chip;
    const qsizetype at = row.indexOf(const_cast<Chip *>(this)) + (forward ? 1 : -1);
    return at >= 0 && at < row.size() ? row[at] : nullptr;
}

QString Chip::leadingGlyph() const
{
    if (_checkMark && isChecked())
        return QStringLiteral("check");
    return _icon;
}

QFont Chip::labelFont() const
{
    const ThemeData &t = theme();
    return fontFor(t, t.text.labelLarge.size, t.chip.metrics.labelWeight);
}

QSize Chip::sizeHint() const
{
    const QString glyph = leadingGlyph();
    // The glyph in the key covers both the checked state and the icon name, so neither has to
    // clear the cache.
    return _sizeHint.get({&theme(), text(), glyph}, [&] {
        const ChipMetrics &m = theme().chip.metrics;
        const qreal label = QFontMetricsF(labelFont()).horizontalAdvance(text());
        // With a label of 40, padding 16, icon padding 8, icon 18 and gap 8, the width is 72
        // without a glyph and 90 with one.
        const qreal width = label + m.padding + (glyph.isEmpty() ? m.padding : m.iconPadding + m.iconSize + m.iconGap);
        return QSize(int(std::ceil(width)), m.height);
    });
}

void Chip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData &t = theme();
    const ChipStyle &s = t.chip;
    const ChipMetrics &m = s.metrics;
    const bool on = isChecked();
    const qreal inset = (height() - m.boxHeight) / 2.0;
    const QRectF box = QRectF(rect()).adjusted(0, inset, 0, -inset);
    const QPainterPath shape = roundedRect(box, t.chipRadius);
    QColor fill = on ? s.selectedFill : s.fill;
    QColor label = on ? s.selectedLabel : s.label;
    QColor outline = s.outline;
    if (!isEnabled()) {
        fill = on ? withAlpha(t.scheme.onSurface, 0.12) : Qt::transparent;
        label = withAlpha(t.scheme.onSurface, 0.38);
        outline = withAlpha(t.scheme.onSurface, 0.12);
    }
    painter.fillPath(shape, fill);
    // A selected chip goes without an outline only while enabled.
    if (!on || !isEnabled())
        paintInsideBorder(painter, box, t.chipRadius, {outline, t.borderWidth});
    paintInk(painter, shape, label);

    const bool rtl = isRtl(this);
    QRectF inner = box.adjusted(m.padding, 0, -m.padding, 0);
    const QString glyph = leadingGlyph();
    if (!glyph.isEmpty()) {
        inner = rtl ? box.adjusted(m.padding, 0, -m.iconPadding, 0) : box.adjusted(m.iconPadding, 0, -m.padding, 0);
        const QColor glyphColor = _checkMark && on && isEnabled() ? s.checkMark : label;
        paintIcon(painter, startAligned(inner, m.iconSize, rtl), glyph, m.iconSize, glyphColor);
        // Takes the icon and its gap off the leading side, leaving the label the width sizeHint()
        // counted for it.
        inner = endAligned(inner, inner.width() - m.iconSize - m.iconGap, rtl);
    }
    painter.setFont(labelFont());
    painter.setPen(label);
    const QTextOption option = singleLine(Qt::AlignCenter, layoutDirection());
    painter.drawText(inner.adjusted(-2, 0, 2, 0), text(), option);
}

FilterChip::FilterChip(const QString &text, QWidget *parent) : Chip(text, true, parent) {}

ChoiceChip::ChoiceChip(const QString &text, QWidget *parent) : Chip(text, false, parent) { setAutoExclusive(true); }

} // namespace platform::widgets
