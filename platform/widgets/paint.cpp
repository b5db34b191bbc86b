#include "platform/widgets/paint.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmapCache>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>

namespace platform::widgets {

namespace {

// The weights 100 to 900 by their standard names, which a typeface's static faces are named after.
constexpr std::array<const char *, 9> kWeightNames = {"Thin",     "ExtraLight", "Light",     "Regular", "Medium",
                                                      "SemiBold", "Bold",       "ExtraBold", "Black"};

// Of a weight from 100 to 900, rounded to the nearest hundred.
std::size_t weightIndex(int weight) { return std::size_t((weight + 50) / 100 - 1); }

} // namespace

// A typeface of static faces is one family with several weights where the platform reads its
// typographic names, but also, or only, a family per face beyond regular and bold where it reads
// the legacy names. Windows' GDI font database lists "Vazirmatn Medium" beside a "Vazirmatn" that
// holds only the regular and bold faces, and asked for weight 500 in "Vazirmatn" draws the regular
// one. Where such a family exists the face is asked for by it, at that family's regular weight:
// asked for its own weight there, GDI thickens it once more.
std::array<QString, 9> faceFamiliesOf(const QString &family)
{
    std::array<QString, 9> faces;
    if (!qobject_cast<const QGuiApplication *>(QCoreApplication::instance()))
        return faces; // no font database without a GUI application (a theme built for its values)
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const QString face = family + u' ' + QLatin1String(kWeightNames[i]);
        if (QFontDatabase::hasFamily(face))
            faces[i] = face;
    }
    return faces;
}

QFont fontFor(const ThemeData &theme, qreal pixelSize, int weight)
{
    const int clamped = std::clamp(weight, 100, 900);
    const QString &face = theme.faceFamilies[weightIndex(clamped)];
    QFont font(face.isEmpty() ? theme.fontFamily : face);
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    font.setWeight(face.isEmpty() ? QFont::Weight(clamped) : QFont::Normal);
    font.setStyleStrategy(QFont::PreferAntialias);
    // Stems keep their drawn width, as on Linux: GDI's full hinting rounds a medium stem to the
    // regular one's pixel at text sizes. On Windows this also draws through DirectWrite.
    font.setHintingPreference(QFont::PreferVerticalHinting);
    return font;
}

QFont fontFor(const ThemeData &theme, const TextStyle &style) { return fontFor(theme, style.size, style.weight); }

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return color;
}

QColor mixColors(const QColor &a, const QColor &b, qreal t)
{
    const auto mix = [t](float x, float y) { return std::clamp(x + (y - x) * float(t), 0.0f, 1.0f); };
    QColor out;
    out.setRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()),
                mix(a.alphaF(), b.alphaF()));
    return out;
}

QPainterPath roundedRect(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    const qreal r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    path.addRoundedRect(rect, r, r);
    return path;
}

QPainterPath roundedRect(const QRectF &rect, qreal tl, qreal tr, qreal br, qreal bl)
{
    const qreal limit = std::min(rect.width(), rect.height()) / 2;
    tl = std::clamp(tl, 0.0, limit);
    tr = std::clamp(tr, 0.0, limit);
    br = std::clamp(br, 0.0, limit);
    bl = std::clamp(bl, 0.0, limit);
    QPainterPath path;
    path.moveTo(rect.left() + tl, rect.top());
    path.lineTo(rect.right() - tr, rect.top());
    path.arcTo(QRectF(rect.right() - 2 * tr, rect.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(rect.right(), rect.bottom() - br);
    path.arcTo(QRectF(rect.right() - 2 * br, rect.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(rect.left() + bl, rect.bottom());
    path.arcTo(QRectF(rect.left(), rect.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(rect.left(), rect.top() + tl);
    path.arcTo(QRectF(rect.left(), rect.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

void paintInsideBorder(QPainter &painter, const QRectF &rect, qreal radius, const BorderSide &side)
{
    if (side.width <= 0 || side.color.alpha() == 0)
        return;
    // Filled as a ring between two rounded rectangles: the same pixels as a stroke along the
    // middle, at a fraction of a stroke's cost.
    const qreal w = side.width;
    QPainterPath ring = roundedRect(rect, radius);
    ring.addPath(roundedRect(rect.adjusted(w, w, -w, -w), std::max(0.0, radius - w)));
    ring.setFillRule(Qt::OddEvenFill);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(ring, side.color);
    painter.restore();
}

namespace {

constexpr qreal kMaxSideRoom = 12;
constexpr qreal kMaxBottomRoom = 22;

qreal shadowExtent(const Shadow &s) { return std::min(s.blur * 0.45 + s.spread, kMaxSideRoom); }

int boxRadius(const Shadow &s, qreal ratio)
{
    return int(std::lround(std::min(s.blur * 0.5, shadowExtent(s)) * ratio * 0.5));
}

// Three box-blur passes approximate a Gaussian; runs over an 8-bit alpha mask in place.
void boxBlur(QImage &mask, int radius)
{
    if (radius < 1)
        return;
    const int w = mask.width(), h = mask.height();
    uchar *const bits = mask.bits();
    const qsizetype stride = mask.bytesPerLine();
    std::vector<int> line(size_t(std::max(w, h)));
    const int window = 2 * radius + 1;
    const auto pass = [&](bool horizontal) {
        const int outer = horizontal ? h : w, inner = horizontal ? w : h;
        const qsizetype step = horizontal ? 1 : stride;
        for (int o = 0; o < outer; ++o) {
            uchar *const first = horizontal ? bits + o * stride : bits + o;
            for (int i = 0; i < inner; ++i)
                line[size_t(i)] = first[i * step];
            int sum = 0;
            for (int i = 0; i < std::min(radius, inner); ++i)
                sum += line[size_t(i)];
            for (int i = 0; i < inner; ++i) {
                const int add = i + radius, drop = i - radius - 1;
                if (add < inner)
                    sum += line[size_t(add)];
                if (drop >= 0)
                    sum -= line[size_t(drop)];
                first[i * step] = uchar(sum / window);
            }
        }
    };
    for (int i = 0; i < 3; ++i) {
        pass(true);
        pass(false);
    }
}

// Lays `colour` through `mask` over `image` (premultiplied), as source-over would.
void composite(QImage &image, const QImage &mask, const QColor &colour)
{
    const int alpha = colour.alpha();
    for (int y = 0; y < image.height(); ++y) {
        auto *to = reinterpret_cast<QRgb *>(image.scanLine(y));
        const uchar *from = mask.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const int a = from[x] * alpha / 255;
            if (a == 0)
                continue;
            const QRgb d = to[x];
            const int keep = 255 - a;
            to[x] = qRgba(colour.red() * a / 255 + qRed(d) * keep / 255, colour.green() * a / 255 + qGreen(d) * keep / 255,
                          colour.blue() * a / 255 + qBlue(d) * keep / 255, a + qAlpha(d) * keep / 255);
        }
    }
}

// Fades the image to transparent over `fade` pixels at its edges so a clipped tail never shows a line.
void fadeEdges(QImage &image, int fade)
{
    if (fade < 1)
        return;
    const int w = image.width(), h = image.height();
    for (int y = 0; y < h; ++y) {
        uchar *row = image.scanLine(y);
        const int dy = std::min(y, h - 1 - y);
        for (int x = 0; x < w; ++x) {
            const int d = std::min({dy, x, w - 1 - x});
            if (d >= fade)
                continue;
            const qreal t = qreal(d) / fade;
            const qreal k = t * t * (3 - 2 * t);
            for (int c = 0; c < 4; ++c)
                row[x * 4 + c] = uchar(row[x * 4 + c] * k);
        }
    }
}

// How far inside the shape's straight sides the blurred corners still reach: past it, every
// column (row) of the picture along a side is the same.
qreal cornerReach(qreal radius, const std::vector<Shadow> &shadows, qreal ratio)
{
    qreal reach = 0;
    for (const Shadow &s : shadows)
        reach = std::max(reach, s.spread + std::max(std::abs(s.offset.x()), std::abs(s.offset.y())) +
                                    3.0 * boxRadius(s, ratio) / ratio);
    return std::ceil(radius + reach) + 2;
}

// Where a pixel of the wide picture comes from in the narrow one: the part before `middle` as it
// is, the part after shifted by `extra`, everything between repeats the middle.
int sourceIndex(int index, int middle, int extra) { return index <= middle ? index : std::max(middle, index - extra); }

// Widens `narrow` to `size` by repeating its middle column and row.
QImage stretched(const QImage &narrow, QSize size, QPoint middle)
{
    QImage wide(size, narrow.format());
    wide.setDevicePixelRatio(narrow.devicePixelRatio());
    const int extraX = size.width() - narrow.width(), extraY = size.height() - narrow.height();
    const auto *const source = reinterpret_cast<const QRgb *>(narrow.constBits());
    const qsizetype sourceStride = narrow.bytesPerLine() / qsizetype(sizeof(QRgb));
    for (int y = 0; y < size.height(); ++y) {
        const QRgb *from = source + sourceIndex(y, middle.y(), extraY) * sourceStride;
        auto *to = reinterpret_cast<QRgb *>(wide.scanLine(y));
        std::copy_n(from, middle.x(), to);
        std::fill_n(to + middle.x(), extraX + 1, from[middle.x()]);
        std::copy(from + middle.x() + 1, from + narrow.width(), to + middle.x() + extraX + 1);
    }
    return wide;
}

bool sameShadows(const std::vector<Shadow> &a, const std::vector<Shadow> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Shadow &x, const Shadow &y) {
        return x.color == y.color && x.offset == y.offset && x.blur == y.blur && x.spread == y.spread;
    });
}

} // namespace

QImage SoftShadow::directPicture(const QRectF &shape, qreal radius, const std::vector<Shadow> &shadows,
                                 const QRectF &bounds, qreal ratio)
{
    QImage image((bounds.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    for (const Shadow &s : shadows) {
        // Each shadow is one colour, so only its coverage is blurred.
        QImage mask(image.size(), QImage::Format_Alpha8);
        mask.setDevicePixelRatio(ratio);
        mask.fill(0);
        {
            QPainter p(&mask);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(-bounds.topLeft());
            const QRectF r = shape.translated(s.offset).adjusted(-s.spread, -s.spread, s.spread, s.spread);
            p.fillPath(roundedRect(r, radius + s.spread), Qt::black);
        }
        boxBlur(mask, boxRadius(s, ratio));
        composite(image, mask, s.color);
    }
    // Nothing shows under the shape itself, which is painted over it.
    fadeEdges(image, int(std::lround(4 * ratio)));
    return image;
}

namespace {

// The blurred picture of a narrow shape, made once per look and kept in the pixmap cache.
QImage narrowPicture(const QRectF &shape, qreal radius, const std::vector<Shadow> &shadows, const QRectF &bounds,
                     qreal ratio)
{
    const QString key = QStringLiteral("narrow:") + SoftShadow::cacheKey(shape, radius, shadows, bounds, ratio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached.toImage();
    QImage picture = SoftShadow::directPicture(shape, radius, shadows, bounds, ratio);
    QPixmapCache::insert(key, QPixmap::fromImage(picture));
    return picture;
}

// Beyond this length a straight side looks the same all along, so a narrower shape is blurred.
qreal straightLength(qreal radius, const std::vector<Shadow> &shadows, qreal ratio)
{
    return 2 * cornerReach(radius, shadows, ratio) + 2;
}

} // namespace

void SoftShadow::prepare(qreal radius, const std::vector<Shadow> &shadows, const QMargins &room, qreal ratio)
{
    if (shadows.empty())
        return;
    const qreal straight = straightLength(radius, shadows, ratio);
    const QRectF shape(room.left(), room.top(), straight, straight);
    narrowPicture(shape, radius, shadows, shape.marginsAdded(room.toMarginsF()), ratio);
}

QImage SoftShadow::picture(const QRectF &shape, qreal radius, const std::vector<Shadow> &shadows,
                           const QRectF &bounds, qreal ratio)
{
    // Blurring costs by area, so a shape with long straight sides is blurred narrow, with the
    // same margins and corners, and then widened.
    const qreal straight = straightLength(radius, shadows, ratio);
    const QRectF local = shape.translated(-bounds.topLeft());
    const QSizeF narrowShape(std::min(local.width(), straight), std::min(local.height(), straight));
    const QSizeF cut = local.size() - narrowShape;
    const QSize size = (bounds.size() * ratio).toSize();
    if (size.isEmpty())
        return {};
    // Widened pictures keep the margins around the shape; a shape reaching past its bounds (a
    // layout not settled yet) has none to keep.
    if (!bounds.contains(shape))
        return directPicture(shape, radius, shadows, bounds, ratio);
    const QImage narrow = narrowPicture(QRectF(local.topLeft(), narrowShape), radius, shadows,
                                        QRectF(QPointF(0, 0), bounds.size() - cut), ratio);
    if (narrow.width() > size.width() || narrow.height() > size.height())
        return directPicture(shape, radius, shadows, bounds, ratio);
    const QPoint middle =
        ((local.topLeft() + QPointF(narrowShape.width(), narrowShape.height()) / 2) * ratio).toPoint();
    return stretched(narrow, size,
                     QPoint(std::clamp(middle.x(), 0, narrow.width() - 1), std::clamp(middle.y(), 0, narrow.height() - 1)));
}

QMargins shadowRoom(const std::vector<Shadow> &shadows)
{
    qreal side = 0, top = 0, bottom = 0;
    for (const Shadow &s : shadows) {
        const qreal e = shadowExtent(s);
        side = std::max(side, e + std::abs(s.offset.x()));
        top = std::max(top, e - s.offset.y());
        bottom = std::max(bottom, std::min(e + s.offset.y(), kMaxBottomRoom));
    }
    const auto up = [](qreal v) { return int(std::ceil(std::max(0.0, v))); };
    return QMargins(up(side), up(top), up(side), up(bottom));
}

QString SoftShadow::cacheKey(const QRectF &shape, qreal radius, const std::vector<Shadow> &shadows,
                             const QRectF &bounds, qreal ratio)
{
    // The picture depends on the shape's place inside the bounds, not on where the bounds are.
    const QRectF local = shape.translated(-bounds.topLeft());
    QString key = QStringLiteral("platform_soft_shadow:%1x%2:%3,%4,%5x%6:%7:%8")
                      .arg(bounds.width())
                      .arg(bounds.height())
                      .arg(local.x())
                      .arg(local.y())
                      .arg(local.width())
                      .arg(local.height())
                      .arg(radius)
                      .arg(ratio);
    for (const Shadow &s : shadows)
        key += QStringLiteral(":%1/%2,%3/%4/%5")
                   .arg(s.color.rgba(), 8, 16, QLatin1Char('0'))
                   .arg(s.offset.x())
                   .arg(s.offset.y())
                   .arg(s.blur)
                   .arg(s.spread);
    return key;
}

void SoftShadow::paint(QPainter &painter, const QRectF &shape, qreal radius, const std::vector<Shadow> &shadows,
                       const QRectF &bounds)
{
    if (shadows.empty() || shape.isEmpty())
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (_pixmap.isNull() || shape != _shape || bounds != _bounds || radius != _radius || ratio != _ratio ||
        !sameShadows(shadows, _shadows)) {
        _shape = shape;
        _bounds = bounds;
        _radius = radius;
        _ratio = ratio;
        _shadows = shadows;
        const QString key = cacheKey(shape, radius, shadows, bounds, ratio);
        if (!QPixmapCache::find(key, &_pixmap)) {
            _pixmap = QPixmap::fromImage(picture(shape, radius, shadows, bounds, ratio));
            QPixmapCache::insert(key, _pixmap);
        }
    }
    painter.drawPixmap(bounds.topLeft(), _pixmap);
}

QTextOption singleLine(Qt::Alignment alignment, Qt::LayoutDirection direction)
{
    QTextOption option(alignment);
    option.setTextDirection(direction);
    option.setWrapMode(QTextOption::NoWrap);
    return option;
}

bool isRtl(const QWidget *widget) { return widget->layoutDirection() == Qt::RightToLeft; }

Qt::Alignment startAlignment(bool rtl) { return (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute; }

QRectF startAligned(const QRectF &c, qreal width, bool rtl)
{
    return rtl ? QRectF(c.right() - width, c.top(), width, c.height()) : QRectF(c.left(), c.top(), width, c.height());
}

QRectF endAligned(const QRectF &c, qreal width, bool rtl) { return startAligned(c, width, !rtl); }

} // namespace platform::widgets
