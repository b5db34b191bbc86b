/*
 * Replaces the geometry and painting of scroll bars and passes other controls to the base style.
 * polish() prepares each bar for hover and for a background that shows through. subControlRect()
 * is the single source of geometry: Qt uses it to find what was pressed, and drawComplexControl()
 * uses it to place the thumb, so the two agree. The painted thumb is narrower than the slider
 * rectangle, which fills the bar's thickness and is easier to grab.
 */
#include "platform/widgets/scroll_bar_style.h"

#include "platform/widgets/paint.h"
#include "platform/widgets/theme_scope.h"

#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>

#include <algorithm>

namespace platform::widgets {

namespace {

constexpr int kMinThumbLength = 32;
constexpr qreal kRestAlpha = 0.38;
constexpr qreal kHoverAlpha = 0.6;

// The thumb's painted rectangle within the bar: centred across it, thin or wide.
QRectF thumbShape(const QRect &slider, Qt::Orientation orientation, bool wide)
{
    // In a bar 12 wide the resting thumb covers 4 to 8 across, the wide one 2 to 10.
    const qreal thickness = wide ? ScrollBarStyle::kWideThumb : ScrollBarStyle::kThinThumb;
    // The floating-point box has an exact centre, where QRect::center() would round down.
    const QRectF box(slider);
    if (orientation == Qt::Horizontal)
        return {box.left(), box.center().y() - thickness / 2, box.width(), thickness};
    return {box.center().x() - thickness / 2, box.top(), thickness, box.height()};
}

} // namespace

ScrollBarStyle::ScrollBarStyle(QStyle *base) : QProxyStyle(base) {}

void ScrollBarStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    if (qobject_cast<QScrollBar *>(widget)) {
        // The thumb widens under the pointer: the bar needs hover events to know.
        widget->setAttribute(Qt::WA_Hover);
        // Only the thumb is painted: what lies behind the bar must be painted first. The Windows
        // style's bar claims to paint all of itself, which left its track black there.
        widget->setAttribute(Qt::WA_OpaquePaintEvent, false);
        widget->setAttribute(Qt::WA_NoSystemBackground, false);
        widget->setAutoFillBackground(false);
    }
}

int ScrollBarStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent: return kExtent;
    case PM_ScrollBarSliderMin: return kMinThumbLength;
    default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int ScrollBarStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                              QStyleHintReturn *returnData) const
{
    // A press on the track jumps there, as on touch pads and phones; there are no arrows to step.
    if (hint == SH_ScrollBar_LeftClickAbsolutePosition)
        return true;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QRect ScrollBarStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                                     const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const QRect groove = bar->rect;
    const int length = horizontal ? groove.width() : groove.height();
    switch (subControl) {
    case SC_ScrollBarAddLine:
    case SC_ScrollBarSubLine:
        // Empty rectangles leave the arrows no place to be pressed.
        return {};
    case SC_ScrollBarGroove:
        return groove;
    case SC_ScrollBarSlider: {
        const int range = bar->maximum - bar->minimum;
        // The thumb's share of the bar is the page's share of the content: length 300, range 900
        // and page 300 give 300 * 300 / 1200 = 75. The 64-bit product keeps long content from
        // overflowing. The lower bound drops to the length in bars shorter than 32, since
        // std::clamp needs its bounds in order.
        const int thumb = range <= 0 ? length
                                     : std::clamp(int(qint64(length) * bar->pageStep / (range + bar->pageStep)),
                                                  std::min(kMinThumbLength, length), length);
        // Maps the position onto the travel left beside the thumb: 300 of 900 over 225 pixels
        // starts at 75. sliderPosition follows a drag even when the value is not yet updated.
        const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - thumb,
                                                  bar->upsideDown);
        const QRect slider = horizontal ? QRect(groove.left() + start, groove.top(), thumb, groove.height())
                                        : QRect(groove.left(), groove.top() + start, groove.width(), thumb);
        // Mirrors a horizontal bar right to left; a vertical slider fills the groove's width and
        // stays put.
        return visualRect(bar->direction, groove, slider);
    }
    case SC_ScrollBarAddPage:
    case SC_ScrollBarSubPage: {
        // The pages are what the thumb leaves of the groove. With the thumb on 75 to 149 of 300,
        // they are 0 to 74 and 150 to 299. The slider comes back already mirrored.
        const QRect slider = subControlRect(control, option, SC_ScrollBarSlider, widget);
        const bool before = subControl == SC_ScrollBarSubPage;
        QRect page = groove;
        if (horizontal) {
            // Right to left, the start of a horizontal bar is its right end.
            const bool startIsLeft = bar->direction != Qt::RightToLeft;
            // True for the page on the thumb's left: the one before it left to right, the one
            // after it right to left.
            if (before == startIsLeft)
                page.setRight(slider.left() - 1);
            else
                page.setLeft(slider.right() + 1);
        } else if (before) {
            page.setBottom(slider.top() - 1);
        } else {
            page.setTop(slider.bottom() + 1);
        }
        return page;
    }
    default:
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    }
}

void ScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                        const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (bar->maximum <= bar->minimum)
        return; // nothing to scroll: no bar to see
    const ThemeData &theme = ThemeScope::of(widget);
    const bool wide = (bar->state & (State_MouseOver | State_Sunken)) != 0;
    const QRect slider = subControlRect(control, option, SC_ScrollBarSlider, widget);
    const QRectF thumb = thumbShape(slider, bar->orientation, wide);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QColor color = theme.scheme.onSurfaceVariant;
    color.setAlphaF(wide ? kHoverAlpha : kRestAlpha);
    // Half the shorter side makes the ends full half circles.
    const qreal radius = std::min(thumb.width(), thumb.height()) / 2;
    painter->fillPath(roundedRect(thumb, radius), color);
    painter->restore();
}

} // namespace platform::widgets
