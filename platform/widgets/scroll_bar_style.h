#pragma once

// Scroll bars drawn by the kit from the theme: a thin rounded thumb on no track, without arrow
// buttons, widening under the pointer. Every other control is drawn by the style underneath.

#include <QProxyStyle>

namespace platform::widgets {

class ScrollBarStyle : public QProxyStyle {
    Q_OBJECT
public:
    // The room a bar takes beside its view, and its thumb's width at rest and under the pointer.
    static constexpr int kExtent = 12;
    static constexpr int kThinThumb = 4;
    static constexpr int kWideThumb = 8;

    // Draws over `base` (the platform's style when null); the application owns the style.
    explicit ScrollBarStyle(QStyle *base = nullptr);

    void polish(QWidget *widget) override;
    using QProxyStyle::polish;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                         const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
};

} // namespace platform::widgets
