/*
 * Draws icons as text: the icon's name is set in an icon font, whose ligature turns it into a
 * glyph. paintIcon() does the drawing for any painter, and the Icon widget wraps it with a stored
 * name, size, style and colour. The colour is resolved at each paint, so theme and palette values
 * are not cached here.
 */
#include "platform/widgets/icon.h"

#include "platform/widgets/theme_scope.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace platform::widgets {

QFont iconFont(IconStyle style, qreal pixelSize)
{
    QFont font(style == IconStyle::Filled ? QStringLiteral("Material Icons") : QStringLiteral("Material Icons Outlined"));
    // A pixel size must be above zero for QFont, so 0.3, which rounds to 0, becomes 1.
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setKerning(false);
    return font;
}

void paintIcon(QPainter &painter, const QRectF &rect, const QString &name, qreal size, const QColor &color,
               IconStyle style, bool mirror)
{
    if (name.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(iconFont(style, size));
    painter.setPen(color);
    // Ligatures are shaped left to right whatever the surrounding direction.
    painter.setLayoutDirection(Qt::LeftToRight);
    // Centred on rect but sized by the icon, so it may extend past a smaller rect.
    const QRectF box(rect.center().x() - size / 2, rect.center().y() - size / 2, size, size);
    if (mirror) {
        // Moving the centre to the origin before flipping keeps the icon in place: around a centre
        // of 12, x 4 lands on 20.
        painter.translate(box.center());
        painter.scale(-1, 1);
        painter.translate(-box.center());
    }
    painter.drawText(box, Qt::AlignCenter, name);
    painter.restore();
}

Icon::Icon(const QString &name, qreal size, QWidget *parent) : QWidget(parent), _name(name), _size(size)
{
    registerAccessibility();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Clicks pass to the widget underneath, so an icon on a button does not swallow them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Icon::setName(const QString &name)
{
    _name = name;
    update();
}

void Icon::setIconSize(qreal size)
{
    _size = size;
    // The size hint depends on the size, so the parent layout must be told as well as the icon
    // repainted.
    updateGeometry();
    update();
}

void Icon::setIconStyle(IconStyle style)
{
    _style = style;
    update();
}

void Icon::setColor(ColorPicker picker)
{
    _color = std::move(picker);
    update();
}

void Icon::setColor(const QColor &color)
{
    setColor([color](const ThemeData &) { return color; });
}

void Icon::setMirrored(bool mirrored)
{
    _mirrored = mirrored;
    update();
}

QSize Icon::sizeHint() const
{
    // Rounded up so a fractional size is not clipped: 18.5 asks for 19.
    const int edge = int(std::ceil(_size));
    return {edge, edge};
}

void Icon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor color = _color ? _color(_theme.of(this)) : palette().color(QPalette::WindowText);
    // Scales the existing alpha, so a colour at 0.5 fades to 0.19 and stays translucent.
    if (!isEnabled())
        color.setAlphaF(color.alphaF() * 0.38f);
    paintIcon(painter, rect(), _name, _size, color, _style, _mirrored && layoutDirection() == Qt::RightToLeft);
}

void Icon::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace platform::widgets
