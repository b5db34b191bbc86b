/*
 * Lays out, measures and paints a block of text in a theme style, with caches so that repeated
 * layout passes do not shape it again. The size hints, heightForWidth and painting all read from
 * unwrapped() or layoutFor(), so measured height and drawn lines agree. Setters that affect size
 * go through changed(), which drops the cached layouts; setters for colour and alignment only
 * repaint. The typeface is worked out from the theme on each use and is part of the cache keys, so
 * a new font leads to a new layout.
 */
#include "platform/widgets/text.h"

#include "platform/widgets/paint.h"
#include "platform/widgets/theme_scope.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <cmath>

namespace platform::widgets {

Text::Text(const QString &text, TextRole role, QWidget *parent) : QWidget(parent), _text(text), _role(role)
{
    registerAccessibility();
    // Without the height-for-width flag, layouts would not ask heightForWidth, and wrapped text
    // would get the height of its size hint.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// The text and the line limit are not in the cache keys, so a setter that changes either must call
// this or the old lines stay in use.
void Text::changed()
{
    _unwrapped.reset();
    _wrapped.reset();
    _sizeHint.reset();
    updateGeometry();
    update();
}

void Text::setText(const QString &text)
{
    if (text == _text)
        return;
    _text = text;
    changed();
    notifyAccessibleValueChanged(this);
}

void Text::setRole(TextRole role)
{
    _role = role;
    changed();
}

void Text::setWeight(int weight)
{
    _weight = weight;
    changed();
}

void Text::setPixelSize(qreal size)
{
    _size = size;
    changed();
}

void Text::setLineHeight(qreal factor)
{
    _lineHeight = factor;
    changed();
}

void Text::setColor(ColorPicker picker)
{
    _color = std::move(picker);
    update();
}

void Text::setColor(const QColor &color)
{
    setColor([color](const ThemeData &) { return color; });
}

// Lines are laid out from the left and shifted only in paintEvent, so the layouts stay valid.
void Text::setAlignment(Qt::Alignment alignment)
{
    _alignment = alignment;
    update();
}

void Text::setMaxLines(int lines)
{
    _maxLines = lines;
    changed();
}

const Text::Typeface &Text::typeface() const
{
    const ThemeData &theme = _theme.of(this);
    // _role is a pointer to a member of the text theme, so the style is read afresh from whichever
    // theme is current.
    const TextStyle &s = theme.text.*_role;
    const qreal size = _size > 0 ? _size : s.size;
    const int weight = _weight > 0 ? _weight : s.weight;
    const qreal lineHeight = _lineHeight > 0 ? _lineHeight : s.lineHeight;
    return _typeface.get({theme.fontFamily, size, weight, lineHeight}, [&] {
        QFont f = fontFor(theme, size, weight);
        // The line step never falls below the font's own height: at size 14 with factor 1.0 and a
        // font height of 17 it is 17, with factor 1.5 it is 21. It is computed before f is moved
        // from.
        const qreal advance = std::max(size * lineHeight, QFontMetricsF(f).height());
        return Typeface{std::move(f), advance};
    });
}

// Splits the text at newlines, wraps each paragraph to the width and applies the line limit. Empty
// text gives no lines.
Text::Layout Text::layOut(qreal width) const
{
    Layout out;
    if (_text.isEmpty())
        return out;
    const QFont f = font();
    QTextOption option;
    option.setTextDirection(layoutDirection());
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Lines start at their left edge; painting places them by the text's own alignment.
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    // Lays `text` out in lines of `width`; its shaping is kept in `out` for painting.
    const auto layOutParagraph = [&](const QString &text) {
        // Each QTextLayout is allocated on its own, so the pointers held by the lines stay valid
        // while the vector grows or the whole Layout is moved.
        auto &layout = *out.paragraphs.emplace_back(std::make_unique<QTextLayout>(text, f));
        layout.setTextOption(option);
        layout.setCacheEnabled(true);
        std::vector<Line> lines;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width is kept at 1 or more, since a widget may be asked for its height before it
            // has any width.
            line.setLineWidth(std::max(1.0, width));
            lines.push_back({&layout, line.lineNumber(), line.naturalTextWidth()});
        }
        layout.endLayout();
        return lines;
    };
    for (const QString &paragraph : _text.split(QLatin1Char('\n'))) {
        const std::vector<Line> lines = layOutParagraph(paragraph);
        out.lines.insert(out.lines.end(), lines.begin(), lines.end());
        if (paragraph.isEmpty())
            out.lines.push_back({});
    }
    for (const Line &line : out.lines)
        out.widest = std::max(out.widest, line.width);
    if (_maxLines > 0 && int(out.lines.size()) > _maxLines) {
        // The last kept line carries the rest of the text, elided to fit one line.
        QString rest;
        for (size_t i = size_t(_maxLines) - 1; i < out.lines.size(); ++i) {
            const Line &line = out.lines[i];
            if (line.paragraph) {
                const QTextLine shaped = line.paragraph->lineAt(line.index);
                rest += line.paragraph->text().mid(shaped.textStart(), shaped.textLength());
            }
        }
        out.lines.resize(size_t(_maxLines));
        const std::vector<Line> last = layOutParagraph(QFontMetricsF(f).elidedText(rest.simplified(), Qt::ElideRight, width));
        out.lines.back() = last.empty() ? Line{} : last.front();
        out.elided = true;
    }
    return out;
}

const Text::Layout &Text::unwrapped() const
{
    // Wide enough for any paragraph to stay on one line.
    constexpr qreal kUnbounded = 1e6;
    return _unwrapped.get({font(), layoutDirection()}, [this] { return layOut(kUnbounded); });
}

const Text::Layout &Text::layoutFor(int width) const
{
    // If the widest paragraph is 120, any width from 120 up shares this one layout. A layout cut
    // by the line limit was elided for the unbounded width, so it cannot be reused for a real one.
    const Layout &oneLineEach = unwrapped();
    if (!oneLineEach.elided && oneLineEach.widest <= width)
        return oneLineEach;
    return _wrapped.get({font(), width, layoutDirection()}, [&] { return layOut(width); });
}

QSize Text::sizeHint() const
{
    return _sizeHint.get({font(), lineAdvance(), layoutDirection()}, [this] {
        constexpr qreal kWidest = 480;
        const Layout &oneLineEach = unwrapped();
        // The extra pixel keeps rounding from wrapping a line that just fits: 120.3 gives 122.
        // Text wider than 480 is hinted at 481 and takes its wrapped height there.
        const int w = int(std::ceil(std::min(oneLineEach.widest, kWidest))) + 1;
        if (oneLineEach.widest > kWidest || oneLineEach.elided)
            return QSize(w, heightForWidth(w));
        // At its own width every paragraph is one line: no need to lay the text out for it.
        return QSize(w, int(std::ceil(double(oneLineEach.lines.size()) * lineAdvance())));
    });
}

QSize Text::minimumSizeHint() const
{
    const QFontMetricsF metrics(font());
    // The text may shrink to about four average characters, or to its own width if that is less.
    return {int(std::ceil(std::min(unwrapped().widest, metrics.averageCharWidth() * 4))), int(std::ceil(lineAdvance()))};
}

int Text::heightForWidth(int width) const
{
    // Text without lines still counts as one line here.
    const size_t count = std::max<size_t>(1, layoutFor(width).lines.size());
    return int(std::ceil(count * lineAdvance()));
}

void Text::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const ThemeData &theme = _theme.of(this);
    QColor color = _color ? _color(theme) : palette().color(QPalette::WindowText);
    if (!isEnabled())
        color.setAlphaF(color.alphaF() * 0.38f);
    painter.setPen(color);
    const qreal advance = lineAdvance();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Leading and trailing become left or right for the current direction. An alignment with only
    // a vertical part falls back to the leading side.
    Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), _alignment) & Qt::AlignHorizontal_Mask;
    if (!horizontal)
        horizontal = rtl ? Qt::AlignRight : Qt::AlignLeft;
    qreal y = 0;
    for (const Line &line : layoutFor(width()).lines) {
        // In a width of 200 a line of 120 leaves 80 free, so it starts at 0, 40 or 80 for left,
        // centre or right.
        const qreal free = width() - line.width;
        const qreal x = (horizontal & Qt::AlignRight) ? free : (horizontal & Qt::AlignHCenter) ? free / 2 : 0;
        if (line.paragraph) { // not an empty paragraph
            const QTextLine shaped = line.paragraph->lineAt(line.index);
            shaped.draw(&painter, QPointF(x, y + (advance - shaped.height()) / 2));
        }
        y += advance;
    }
}

void Text::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange) {
        // A new theme may bring other fonts; one that keeps them only recolours, and the window
        // is not laid out again for it.
        if (_sizeHint.holds({font(), lineAdvance(), layoutDirection()}))
            update();
        else
            changed();
    }
    // The direction is in the cache keys, so the repaint lays the text out again by itself.
    if (event->type() == QEvent::LayoutDirectionChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace platform::widgets
