#pragma once

// Cards: a surface in the theme's card colour, radius and outline with its soft shadows (none for
// outlined palettes, whose elevation is 0). InkCard is the tappable variant: ink ripple clipped
// to the shape and a press scale of 0.97 over 120 ms.

#include "platform/widgets/button.h"
#include "platform/widgets/icon.h"
#include "platform/widgets/paint.h"
#include "platform/widgets/theme_scope.h"

#include <QGraphicsEffect>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

namespace platform::widgets {

struct CardStyle {
    QColor color;
    qreal radius = 0;
    BorderSide border;
    std::vector<Shadow> shadows;
};

// The theme's card look: cardShadows when the card is raised, else nothing beneath it.
CardStyle cardStyle(const ThemeData &theme);

// Paints the surface of a card inside a widget that reserves room for the shadows.
class CardSurface {
public:
    void setRadius(std::optional<qreal> radius) { _radius = radius; }
    // Empty: the theme's card colour.
    void setColor(ColorPicker color) { _color = std::move(color); }
    CardStyle style(const ThemeData &theme) const;
    QMargins room(const ThemeData &theme) const { return shadowRoom(style(theme).shadows); }
    QRectF surface(const QWidget *widget, const ThemeData &theme) const;
    QPainterPath shape(const QWidget *widget, const ThemeData &theme) const;
    void paint(QPainter &painter, const QWidget *widget, const ThemeData &theme);

private:
    std::optional<qreal> _radius;
    ColorPicker _color;
    SoftShadow _shadow;
};

class Card : public QWidget, public AccessibleControl {
    Q_OBJECT
public:
    explicit Card(QWidget *parent = nullptr);

    // Inner margin between the card's edge and its layout.
    void setPadding(const QMargins &padding);
    void setRadius(qreal radius);
    // A surface in another colour of the theme (a highlighted card); empty restores the card colour.
    void setColor(ColorPicker color);

    QAccessible::Role accessibleRole() const override { return QAccessible::Grouping; }

protected:
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *event) override;

private:
    void updateMargins();
    ThemeLookup _theme;

    CardSurface _surface;
    QMargins _padding;
};

// Scales a widget and its children around its centre when painted.
class ScaleEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit ScaleEffect(QObject *parent = nullptr) : QGraphicsEffect(parent) {}
    void setScale(qreal scale);
    qreal scale() const { return _scale; }

protected:
    void draw(QPainter *painter) override;

private:
    qreal _scale = 1;
};

class InkCard : public ButtonBase {
    Q_OBJECT
public:
    explicit InkCard(QWidget *parent = nullptr);

    void setPadding(const QMargins &padding);
    void setRadius(qreal radius);
    // The current press scale: 1 at rest, 0.97 while held.
    qreal pressScale() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    void updateMargins();
    void followPress();
    ScaleEffect &pressEffect();

    CardSurface _surface;
    QMargins _padding;
    // A widget has one graphics effect: another installed over it (a list's entrance fade) deletes
    // this one, which is then made again on the next press.
    QPointer<ScaleEffect> _effect;
    QVariantAnimation _scale;
    bool _pressedLook = false;
};

} // namespace platform::widgets
