#pragma once

// Decor and tap building blocks: ContentWidth, FadeSlideIn, IconBadge, GradientPanel,
// SectionTitle and TapCard. They take their colours from the theme in effect and its AppStyle.

#include "app/core/theme/app_theme.h"

#include "platform/widgets/card.h"
#include "platform/widgets/content_width.h"
#include "platform/widgets/paint.h"

#include <QGraphicsEffect>
#include <QMargins>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

namespace nestara {

using platform::widgets::ContentWidth;

// A one-time entrance: the child fades in while sliding 24 px up. Entrances start together when
// first shown and later sections take longer, which gives the stagger.
class FadeSlideIn : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBaseMs = 420;
    static constexpr int kStepMs = 70;
    static constexpr int kMaxIndex = 10;
    static constexpr qreal kSlide = 24;

    // 420 ms plus 70 ms for each position, the position clamped to 0..10.
    static int durationFor(int index);
    // The ease-out cubic of the entrance.
    static QEasingCurve curve();

    FadeSlideIn(QWidget *child, int index, QWidget *parent = nullptr);

    QWidget *child() const { return _child; }
    int duration() const { return _duration; }
    bool hasStarted() const { return _started; }
    bool isRunning() const { return _animation.state() == QAbstractAnimation::Running; }
    // Progress of the entrance, 0 (hidden, 24 px down) to 1 (in place).
    qreal progress() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return _child->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return _child->hasHeightForWidth() ? _child->heightForWidth(width) : -1; }

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    class Effect;
    QWidget *_child;
    int _duration;
    Effect *_effect;
    QVariantAnimation _animation;
    bool _started = false;
};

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

protected:
    void changeEvent(QEvent *event) override;

private:
    std::function<void()> _onTap;
};

} // namespace nestara
