/*
 * Paints a field box for an owner widget and slides its label between rest and the top edge. The
 * owner writes the public text and state fields directly, which triggers no repaint by itself, and
 * calls setFloating() when the label has to move. That call drives _float between 0 and 1, and
 * paint() derives the label's size, position and colour and the gap in the outline from that one
 * value. contentRect() and supportingHeight() give the owner the geometry paint() uses, so layout
 * and drawing agree.
 */
#include "platform/widgets/field_decoration.h"

#include "platform/widgets/animations.h"
#include "platform/widgets/icon.h"
#include "platform/widgets/paint.h"
#include "platform/widgets/theme_scope.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QWidget>

namespace platform::widgets {

FieldDecoration::FieldDecoration(QWidget *owner) : QObject(owner), _owner(owner)
{
    _animation.setDuration(150);
    _animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _float = v.toReal();
        _owner->update();
    });
}

void FieldDecoration::setFloating(bool floating, bool animate)
{
    // A repeated call must not restart a slide already heading to this target, nor animate a label
    // that is already there. A label stopped part-way still passes through.
    if (floating == _floating && (_animation.state() == QAbstractAnimation::Running || _float == (floating ? 1 : 0)))
        return;
    _floating = floating;
    _animation.stop();
    if (animate && _owner->isVisible()) {
        // Starting from the current value lets a reversal continue from where the label is: turned
        // back at 0.6, it runs from 0.6 to 0 without a jump.
        _animation.setStartValue(_float);
        _animation.setEndValue(floating ? 1.0 : 0.0);
        Animations::start(_animation);
    } else {
        // A hidden owner has no visible slide to show, so the label takes its end position at
        // once.
        _float = floating ? 1 : 0;
        _owner->update();
    }
}

const FieldMetrics &FieldDecoration::metrics() const { return _theme.of(_owner).field; }

qreal FieldDecoration::supportingHeight() const
{
    // Zero without any text, so the owner need not reserve room under the box. Otherwise it covers
    // exactly what paint() uses there.
    return errorText.isEmpty() && helperText.isEmpty() ? 0 : metrics().supportingHeight;
}

QRectF FieldDecoration::contentRect(const QRectF &box, qreal trailing) const
{
    const FieldMetrics &m = metrics();
    const bool rtl = _owner->layoutDirection() == Qt::RightToLeft;
    // The start inset is the side padding, or the icon with its padding on both sides: padding 12
    // and size 24 give 48. The two insets swap sides in a right-to-left layout.
    qreal start = m.sidePadding, end = m.sidePadding + trailing;
    if (!leadingIcon.isEmpty())
        start = 2 * m.iconPadding + m.iconSize;
    QRectF r = box.adjusted(0, m.verticalPadding, 0, -m.verticalPadding);
    return rtl ? r.adjusted(end, 0, -start, 0) : r.adjusted(start, 0, -end, 0);
}

void FieldDecoration::paint(QPainter &painter, const QRectF &box) const
{
    const ThemeData &t = _theme.of(_owner);
    const FieldMetrics &m = t.field;
    const bool enabled = _owner->isEnabled();
    const bool error = !errorText.isEmpty();
    const bool rtl = _owner->layoutDirection() == Qt::RightToLeft;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    QColor outline = t.fieldOutline;
    qreal width = t.borderWidth;
    // Later checks win. Focus beats hover, an error replaces the colour but keeps the focused
    // width, and disabled overrides every colour.
    if (focused) {
        outline = t.fieldFocusedOutline;
        width = t.borderWidth + 1;
    } else if (hovered && enabled) {
        outline = t.scheme.onSurface;
    }
    if (error)
        outline = t.scheme.error;
    if (!enabled)
        outline = withAlpha(t.scheme.onSurface, 0.12);

    painter.fillPath(roundedRect(box, t.controlRadius), enabled ? t.fieldFill : withAlpha(t.scheme.onSurface, 0.04));

    // The floated label interrupts the top edge, so the outline is drawn around a gap.
    const QFont floatFont = fontFor(t, m.floatedLabelSize, 600);
    // Measured in the final floated font even while the label is moving, so the gap grows steadily
    // towards one fixed width.
    const qreal floatWidth = QFontMetricsF(floatFont).horizontalAdvance(label);
    const QRectF content = contentRect(box);
    const qreal labelStartRest = rtl ? content.right() : content.left();
    const qreal labelStartFloat = rtl ? box.right() - m.sidePadding + 2 : box.left() + m.sidePadding - 2;
    // This inner save keeps the gap's clip to the outline alone. Without the matching restore, the
    // label would be cut by the hole made for it.
    painter.save();
    if (!label.isEmpty() && _float > 0) {
        QPainterPath clip;
        clip.addRect(QRectF(_owner->rect()).adjusted(-2, -2, 2, 2));
        // The gap leaves 4 px on each side of the floated label: a 60 px label opens 34 px
        // half-way and 68 px at the end. It grows from the start edge, leftwards in a
        // right-to-left layout.
        const qreal gap = (floatWidth + 8) * _float;
        const QRectF hole = rtl ? QRectF(labelStartFloat + 4 - gap, box.top() - 4, gap, 8)
                                : QRectF(labelStartFloat - 4, box.top() - 4, gap, 8);
        QPainterPath cut;
        cut.addRect(hole);
        painter.setClipPath(clip.subtracted(cut));
    }
    paintInsideBorder(painter, box, t.controlRadius, {outline, width});
    painter.restore();

    const QColor muted = enabled ? t.fieldLabelColor : withAlpha(t.scheme.onSurface, 0.38);
    if (!leadingIcon.isEmpty()) {
        const QRectF iconBox = startAligned(box.adjusted(m.iconPadding, 0, -m.iconPadding, 0), m.iconSize, rtl);
        paintIcon(painter, iconBox, leadingIcon, m.iconSize, muted, IconStyle::Outlined);
    }

    if (!label.isEmpty()) {
        const qreal restSize = t.text.bodyLarge.size, floatSize = m.floatedLabelSize;
        const qreal size = restSize + (floatSize - restSize) * _float;
        QFont font = fontFor(t, size, _float > 0.5 ? 600 : 400);
        // The resting centre is 28 px below the top, or the middle of the box if that is higher. A
        // box 40 high rests it at 20, while one 120 high keeps it at 28, near the first line.
        const qreal restCenter = box.top() + 28 > box.center().y() ? box.center().y() : box.top() + 28;
        // At _float 1 this equals the top edge, so the floated label is centred on the outline.
        const qreal centerY = restCenter + (box.top() - restCenter) * _float;
        const qreal startX = labelStartRest + (labelStartFloat - labelStartRest) * _float;
        QColor color = muted;
        if (enabled && focused && _float > 0.5)
            color = t.fieldFocusedOutline;
        if (error && enabled)
            color = t.scheme.error;
        painter.setFont(font);
        painter.setPen(color);
        const qreal w = QFontMetricsF(font).horizontalAdvance(label) + 2;
        const QRectF labelBox = rtl ? QRectF(startX - w, centerY - 14, w, 28) : QRectF(startX, centerY - 14, w, 28);
        const QTextOption option = singleLine(Qt::AlignVCenter | startAlignment(rtl), _owner->layoutDirection());
        painter.drawText(labelBox, label, option);
    }

    const QString supporting = error ? errorText : helperText;
    if (!supporting.isEmpty()) {
        painter.setFont(fontFor(t, t.text.bodySmall.size, error ? 500 : 400));
        painter.setPen(error ? t.scheme.error : muted);
        // Starts 4 px under the box and is 4 px shorter than the metric, so it ends exactly
        // supportingHeight below the box.
        const QRectF line(box.left() + m.sidePadding, box.bottom() + 4, box.width() - 2 * m.sidePadding,
                          m.supportingHeight - 4);
        QTextOption option(Qt::AlignTop | startAlignment(rtl));
        option.setTextDirection(_owner->layoutDirection());
        painter.drawText(line, supporting, option);
    }
    painter.restore();
}

} // namespace platform::widgets
