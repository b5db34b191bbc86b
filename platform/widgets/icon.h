#pragma once

// Material icons by ligature name, drawn with the bundled icon fonts.

#include "platform/widgets/accessibility.h"
#include "platform/widgets/theme_scope.h"

#include <QColor>
#include <QFont>
#include <QWidget>

#include <functional>

class QPainter;

namespace platform::widgets {

struct ThemeData;

enum class IconStyle { Filled, Outlined };

QFont iconFont(IconStyle style, qreal pixelSize);

// Paints `name` centred in `rect`. Direction-bearing glyphs (arrows, chevrons) pass mirror=true to
// point the other way in a right-to-left layout.
void paintIcon(QPainter &painter, const QRectF &rect, const QString &name, qreal size, const QColor &color,
               IconStyle style = IconStyle::Filled, bool mirror = false);

// Picks a colour from the theme; an empty picker means the inherited text colour (WindowText),
// so icons on a gradient or a filled surface follow what their container sets.
using ColorPicker = std::function<QColor(const ThemeData &)>;

class Icon : public QWidget, public AccessibleControl {
    Q_OBJECT
public:
    explicit Icon(const QString &name = {}, qreal size = 24, QWidget *parent = nullptr);

    void setName(const QString &name);
    QString name() const { return _name; }
    void setIconSize(qreal size);
    void setIconStyle(IconStyle style);
    void setColor(ColorPicker picker);
    void setColor(const QColor &color);
    // Mirror in right-to-left layouts (for arrows and chevrons).
    void setMirrored(bool mirrored);

    QSize sizeHint() const override;

    QAccessible::Role accessibleRole() const override { return QAccessible::Graphic; }
    QString accessibleLabel() const override { return {}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *event) override;

private:
    ThemeLookup _theme;
    QString _name;
    qreal _size;
    IconStyle _style = IconStyle::Filled;
    ColorPicker _color;
    bool _mirrored = false;
};

} // namespace platform::widgets
