#pragma once

// A run of text in one of the theme's text styles: wraps, keeps to an optional number of lines
// (eliding the last one) and reports its height for a given width.

#include "platform/widgets/accessibility.h"
#include "platform/widgets/cached_value.h"
#include "platform/widgets/icon.h"
#include "platform/widgets/theme_data.h"
#include "platform/widgets/theme_scope.h"

#include <QTextLayout>
#include <QWidget>

#include <memory>
#include <vector>

namespace platform::widgets {

using TextRole = TextStyle TextTheme::*;

class Text : public QWidget, public AccessibleControl {
    Q_OBJECT
public:
    explicit Text(const QString &text = {}, TextRole role = &TextTheme::bodyMedium, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return _text; }
    void setRole(TextRole role);
    void setWeight(int weight); // overrides the style's weight; 0 restores it
    void setPixelSize(qreal size); // overrides the style's size; 0 restores it
    void setLineHeight(qreal factor); // overrides the style's line height; 0 restores it
    // Empty picker: the inherited text colour (WindowText).
    void setColor(ColorPicker picker);
    void setColor(const QColor &color);
    void setAlignment(Qt::Alignment alignment); // horizontal part; default leading
    void setMaxLines(int lines);                // 0: unlimited

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleLabel() const override { return _text; }

protected:
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *event) override;

private:
    ThemeLookup _theme;
    // One line as laid out, drawn from its paragraph's kept shaping (none for an empty paragraph).
    struct Line {
        const QTextLayout *paragraph = nullptr;
        int index = 0;
        qreal width = 0;
    };
    // The text laid out at one width. Shaping is the costly part of both layout and painting, so
    // the paragraphs keep theirs and are drawn from it; a last line cut short by the line limit is
    // a paragraph of its own, the elided text.
    struct Layout {
        std::vector<std::unique_ptr<QTextLayout>> paragraphs;
        std::vector<Line> lines;
        qreal widest = 0;
        bool elided = false;
    };
    struct Typeface {
        QFont font;
        qreal lineAdvance;
    };
    const Typeface &typeface() const;
    const QFont &font() const { return typeface().font; }
    qreal lineAdvance() const { return typeface().lineAdvance; }
    Layout layOut(qreal width) const;
    // Each paragraph on one line: what the size hints read, and the lines themselves at any
    // width that holds the widest paragraph.
    const Layout &unwrapped() const;
    const Layout &layoutFor(int width) const;
    void changed();

    QString _text;
    TextRole _role;
    int _weight = 0;
    qreal _size = 0;
    qreal _lineHeight = 0;
    ColorPicker _color;
    Qt::Alignment _alignment = Qt::AlignLeading;
    int _maxLines = 0;
    // The layouts and the size hint are kept until the text, its font or the direction change;
    // a palette that keeps the fonts only recolours.
    // The font and its metrics are asked for on every layout pass and palette change; building a
    // QFont and its metrics each time cost more than the layout. Keyed by what they come from.
    CachedValue<Typeface, QString, qreal, int, qreal> _typeface;
    CachedValue<Layout, QFont, Qt::LayoutDirection> _unwrapped;
    CachedValue<Layout, QFont, int, Qt::LayoutDirection> _wrapped;
    CachedValue<QSize, QFont, qreal, Qt::LayoutDirection> _sizeHint;
};

} // namespace platform::widgets
