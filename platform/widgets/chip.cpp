#include "platform/widgets/chip.h"

#include "platform/widgets/theme_scope.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace platform::widgets {

namespace {
constexpr qreal kHeight = 34;
constexpr qreal kGlyph = 18;
} // namespace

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

QString Chip::leadingGlyph() const
{
    if (_checkMark && isChecked())
        return QStringLiteral("check");
    return _icon;
}

QFont Chip::labelFont() const
{
    const ThemeData &t = theme();
    return fontFor(t, t.text.labelLarge.size, 600);
}

QSize Chip::sizeHint() const
{
    const qreal label = QFontMetricsF(labelFont()).horizontalAdvance(text());
    const bool glyph = !leadingGlyph().isEmpty();
    const qreal width = label + (glyph ? 8 + kGlyph + 8 + 14 : 2 * 14);
    return {int(std::ceil(width)), int(kHeight) + 6};
}

void Chip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData &t = theme();
    const bool on = isChecked();
    const QRectF box = QRectF(rect()).adjusted(0, 3, 0, -3);
    const QPainterPath shape = roundedRect(box, t.chipRadius);
    QColor fill = on ? t.chipSelectedFill : t.chipFill;
    QColor label = on ? t.chipSelectedLabel : t.chipLabel;
    QColor outline = t.chipOutline;
    if (!isEnabled()) {
        fill = on ? withAlpha(t.scheme.onSurface, 0.12) : Qt::transparent;
        label = withAlpha(t.scheme.onSurface, 0.38);
        outline = withAlpha(t.scheme.onSurface, 0.12);
    }
    painter.fillPath(shape, fill);
    if (!on || !isEnabled())
        paintInsideBorder(painter, box, t.chipRadius, {outline, t.borderWidth});
    paintInk(painter, shape, label);

    const bool rtl = isRtl(this);
    QRectF inner = box.adjusted(14, 0, -14, 0);
    const QString glyph = leadingGlyph();
    if (!glyph.isEmpty()) {
        inner = rtl ? box.adjusted(14, 0, -8, 0) : box.adjusted(8, 0, -14, 0);
        const QColor glyphColor = _checkMark && on && isEnabled() ? t.chipCheckMark : label;
        paintIcon(painter, startAligned(inner, kGlyph, rtl), glyph, kGlyph, glyphColor);
        inner = endAligned(inner, inner.width() - kGlyph - 8, rtl);
    }
    painter.setFont(labelFont());
    painter.setPen(label);
    const QTextOption option = singleLine(Qt::AlignCenter, layoutDirection());
    painter.drawText(inner.adjusted(-2, 0, 2, 0), text(), option);
}

FilterChip::FilterChip(const QString &text, QWidget *parent) : Chip(text, true, parent) {}

ChoiceChip::ChoiceChip(const QString &text, QWidget *parent) : Chip(text, false, parent) { setAutoExclusive(true); }

} // namespace platform::widgets
