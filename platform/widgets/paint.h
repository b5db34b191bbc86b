#pragma once

// Small painting helpers shared by the kit's controls: fonts from text styles, colour arithmetic,
// rounded shapes, soft shadows and direction-aware rectangles.

#include "platform/widgets/theme_data.h"

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QMargins>
#include <QPainterPath>
#include <QRectF>
#include <QTextOption>

#include <vector>

class QPainter;
class QWidget;

namespace platform::widgets {

QFont fontFor(const ThemeData &theme, const TextStyle &style);
QFont fontFor(const ThemeData &theme, qreal pixelSize, int weight);
// ThemeData::faceFamilies for `family`, read from the font database (a theme is built with them).
std::array<QString, 9> faceFamiliesOf(const QString &family);

QColor withAlpha(QColor color, qreal alpha);
QColor mixColors(const QColor &a, const QColor &b, qreal t);

// A rounded rectangle with one radius per corner (top-left, top-right, bottom-right, bottom-left).
QPainterPath roundedRect(const QRectF &rect, qreal radius);
QPainterPath roundedRect(const QRectF &rect, qreal topLeft, qreal topRight, qreal bottomRight, qreal bottomLeft);

// A border drawn inside the edge of a rounded rectangle.
void paintInsideBorder(QPainter &painter, const QRectF &rect, qreal radius, const BorderSide &side);

// The space a shape needs around it inside its widget so that its shadows show.
QMargins shadowRoom(const std::vector<Shadow> &shadows);

// Paints soft drop shadows of a rounded rectangle. Widgets cannot paint outside themselves, so the
// shadows stay inside `bounds` and fade out towards its edges instead of being cut. Blurring is
// the costly part, so it is done once per look (radius, shadows, the room around the shape and
// pixel ratio) on a narrow shape, widened for each size, and both pictures are shared through
// Qt's pixmap cache: a window of cards blurs once per look, and switching back to a palette
// blurs nothing.
class SoftShadow {
public:
    // Blurs ahead of time the look of a shape inset by `room` in its widget (wider and taller
    // than its corners), so that its first paint only widens the picture: what a switch to
    // another palette would otherwise blur while the family waits.
    static void prepare(qreal radius, const std::vector<Shadow> &shadows, const QMargins &room, qreal ratio);

    void paint(QPainter &painter, const QRectF &shape, qreal radius, const std::vector<Shadow> &shadows,
               const QRectF &bounds);

    // The picture painted for these shadows: every pixel of `bounds`, at the given pixel ratio.
    static QImage picture(const QRectF &shape, qreal radius, const std::vector<Shadow> &shadows,
                          const QRectF &bounds, qreal ratio);
    // The same picture blurred at full size: what `picture` must match, and what small shapes use.
    static QImage directPicture(const QRectF &shape, qreal radius, const std::vector<Shadow> &shadows,
                                const QRectF &bounds, qreal ratio);

    // The cache key of a picture: everything the blurred pixels depend on.
    static QString cacheKey(const QRectF &shape, qreal radius, const std::vector<Shadow> &shadows,
                            const QRectF &bounds, qreal ratio);

private:
    QPixmap _pixmap;
    QRectF _shape, _bounds;
    qreal _radius = -1;
    qreal _ratio = 0;
    std::vector<Shadow> _shadows;
};

// Options for one line of text: no wrapping, the given alignment and direction.
QTextOption singleLine(Qt::Alignment alignment, Qt::LayoutDirection direction);

// Rectangle helpers that follow the layout direction: "start" is the right edge in RTL.
bool isRtl(const QWidget *widget);
// Text against the start edge: the right in a right-to-left layout. Absolute, because Qt mirrors
// a plain AlignRight back to the left when the text or painter direction is right to left.
Qt::Alignment startAlignment(bool rtl);
QRectF startAligned(const QRectF &container, qreal width, bool rtl);
QRectF endAligned(const QRectF &container, qreal width, bool rtl);

} // namespace platform::widgets
