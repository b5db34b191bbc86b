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
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void Text::changed()
{
    _lines.reset();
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
    const TextStyle &s = theme.text.*_role;
    const qreal size = _size > 0 ? _size : s.size;
    const int weight = _weight > 0 ? _weight : s.weight;
    const qreal lineHeight = _lineHeight > 0 ? _lineHeight : s.lineHeight;
    return _typeface.get({theme.fontFamily, size, weight, lineHeight}, [&] {
        QFont f = fontFor(theme, size, weight);
        const qreal advance = std::max(size * lineHeight, QFontMetricsF(f).height());
        return Typeface{std::move(f), advance};
    });
}

std::vector<Text::Line> Text::lines(qreal width) const
{
    std::vector<Line> out;
    if (_text.isEmpty())
        return out;
    const QFont f = font();
    const QFontMetricsF metrics(f);
    for (const QString &paragraph : _text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, f);
        QTextOption option;
        option.setTextDirection(layoutDirection());
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(1.0, width));
            out.push_back({paragraph.mid(line.textStart(), line.textLength()), line.naturalTextWidth()});
        }
        layout.endLayout();
        if (paragraph.isEmpty())
            out.push_back({QString(), 0});
    }
    if (_maxLines > 0 && int(out.size()) > _maxLines) {
        // The last kept line carries the rest of the text, elided.
        QString rest;
        for (size_t i = size_t(_maxLines) - 1; i < out.size(); ++i)
            rest += out[i].text;
        out.resize(size_t(_maxLines));
        out.back().text = metrics.elidedText(rest.simplified(), Qt::ElideRight, width);
        out.back().width = metrics.horizontalAdvance(out.back().text);
    }
    return out;
}

const std::vector<Text::Line> &Text::linesFor(int width) const
{
    return _lines.get({font(), width, layoutDirection()}, [&] { return lines(width); });
}

QSize Text::sizeHint() const
{
    return _sizeHint.get({font(), lineAdvance(), layoutDirection()}, [this] {
        constexpr qreal kWidest = 480;
        const QFontMetricsF metrics(font());
        qreal widest = 0;
        const QStringList paragraphs = _text.split(QLatin1Char('\n'));
        for (const QString &p : paragraphs)
            widest = std::max(widest, metrics.horizontalAdvance(p));
        const int w = int(std::ceil(std::min(widest, kWidest))) + 1;
        if (widest > kWidest)
            return QSize(w, heightForWidth(w));
        // At its own width every paragraph is one line: no need to lay the text out for it.
        const qsizetype count = _maxLines > 0 ? std::min(paragraphs.size(), qsizetype(_maxLines)) : paragraphs.size();
        return QSize(w, int(std::ceil(double(count) * lineAdvance())));
    });
}

QSize Text::minimumSizeHint() const
{
    const QFontMetricsF metrics(font());
    return {int(std::ceil(std::min(metrics.horizontalAdvance(_text), metrics.averageCharWidth() * 4))),
            int(std::ceil(lineAdvance()))};
}

int Text::heightForWidth(int width) const
{
    const size_t count = std::max<size_t>(1, linesFor(width).size());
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
    painter.setFont(font());
    const qreal advance = lineAdvance();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), _alignment) & Qt::AlignHorizontal_Mask;
    qreal y = 0;
    for (const Line &line : linesFor(width())) {
        const QRectF box(0, y, width(), advance);
        Qt::Alignment align = horizontal ? horizontal : (rtl ? Qt::AlignRight : Qt::AlignLeft);
        QTextOption option(align | Qt::AlignVCenter);
        option.setTextDirection(layoutDirection());
        option.setWrapMode(QTextOption::NoWrap);
        painter.drawText(box, line.text, option);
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
    if (event->type() == QEvent::LayoutDirectionChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace platform::widgets
