#pragma once

// Decor and tap building blocks: ContentWidth and FadeSlideIn (from the kit), IconBadge,
// GradientPanel, SectionTitle and TapCard. They take their colours from the theme in effect and
// its AppStyle.

#include "app/core/theme/app_theme.h"

#include "platform/widgets/card.h"
#include "platform/widgets/content_width.h"
#include "platform/widgets/fade_slide_in.h"
#include "platform/widgets/paint.h"

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace nestara {

using platform::widgets::ContentWidth;
using platform::widgets::FadeSlideIn;

// A rounded square tile in a category colour (mapped to the palette's accent) with a centred icon.
class IconBadge : public QWidget {
    Q_OBJECT
public:
    IconBadge(const QString &icon, const Color &color, qreal size, bool filled, QWidget *parent = nullptr);

    // The colours in effect: the tile's fill and the glyph's colour.
    QColor tileColor() const;
    QColor glyphColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *event) override;

private:
    Color accent() const;

    QString _icon;
    Color _color;
    qreal _size;
    bool _filled;
};

// The hero panel on one of the palette's gradients: border, soft shadow in the first stop's
// colour, a radial highlight at the top-end corner, and text in onGradient of the stops.
class GradientPanel : public QWidget {
    Q_OBJECT
public:
    // No gradient: the heroGradient of AppStyle. No radius: the radius of AppStyle.
    GradientPanel(QWidget *child, std::optional<LinearGradient> gradient, const QMargins &padding,
                  std::optional<qreal> radius, QWidget *parent = nullptr);
    // One of AppStyle's gradients (e.g. &AppStyle::secondGradient), following theme changes.
    GradientPanel(QWidget *child, LinearGradient AppStyle::*styleGradient, const QMargins &padding,
                  std::optional<qreal> radius, QWidget *parent = nullptr);

    LinearGradient gradient() const;
    // The text and icon colour of the content.
    QColor onColor() const;
    platform::widgets::Shadow shadow() const;
    qreal radius() const;

    // The shadow a panel on `gradient` casts under `style`.
    static platform::widgets::Shadow shadowFor(const AppStyle &style, const LinearGradient &gradient);

protected:
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *event) override;

private:
    void applyTheme();
    QRectF box() const;

    std::optional<LinearGradient> _gradient;
    LinearGradient AppStyle::*_styleGradient = &AppStyle::heroGradient;
    QMargins _padding;
    std::optional<qreal> _radius;
    platform::widgets::SoftShadow _shadow;
};

class SectionTitle : public QWidget {
    Q_OBJECT
public:
    explicit SectionTitle(const QString &title, const QString &icon = {}, QWidget *parent = nullptr);
};

// A tappable card: the theme's card surface with AppStyle's radius and outline, ink ripple,
// and a press scale of 0.97. A press dragged off the card does not tap.
class TapCard : public platform::widgets::InkCard {
    Q_OBJECT
public:
    TapCard(QWidget *child, std::function<void()> onTap, const QMargins &padding, QWidget *parent = nullptr);

    // Shows `child` in place of the content the card had (a value that changed).
    void setChild(QWidget *child);

protected:
    void changeEvent(QEvent *event) override;

private:
    std::function<void()> _onTap;
    QPointer<QWidget> _child;
};

} // namespace nestara
