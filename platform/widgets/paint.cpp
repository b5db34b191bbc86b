#include "platform/widgets/paint.h"

#include <QPainter>
#include <QPixmapCache>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace platform::widgets {

QFont fontFor(const ThemeData &theme, qreal pixelSize, int weight)
{
    QFont font(theme.fontFamily);
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    font.setWeight(QFont::Weight(std::clamp(weight, 100, 900)));
    font.setStyleStrategy(QFont::PreferAntialias);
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
    const qreal half = side.width / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(side.color, side.width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(roundedRect(rect.adjusted(half, half, -half, -half), std::max(0.0, radius - half)));
    painter.restore();
}

namespace {

constexpr qreal kMaxSideRoom = 12;
constexpr qreal kMaxBottomRoom = 22;

qreal shadowExtent(const Shadow &s) { return std::min(s.blur * 0.45 + s.spread, kMaxSideRoom); }

// Three box-blur passes approximate a Gaussian; runs over premultiplied ARGB in place.
void boxBlur(QImage &image, int radius)
{
    if (radius < 1)
        return;
    const int w = image.width(), h = image.height();
    // The pixels are reached through one detached pointer: scanLine() checks for sharing on
    // every call, which in this loop cost more than the blur itself.
    uchar *const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    std::vector<int> line(size_t(std::max(w, h)) * 4);
    const auto pass = [&](bool horizontal) {
        const int outer = horizontal ? h : w, inner = horizontal ? w : h;
        for (int o = 0; o < outer; ++o) {
            const auto pixel = [&](int i) -> uchar * {
                return horizontal ? bits + o * stride + i * 4 : bits + i * stride + o * 4;
            };
            for (int i = 0; i < inner; ++i)
                for (int c = 0; c < 4; ++c)
                    line[size_t(i) * 4 + c] = pixel(i)[c];
            int sum[4] = {0, 0, 0, 0};
            const int window = 2 * radius + 1;
            for (int i = -radius - 1; i < radius; ++i)
                if (i >= 0 && i < inner)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += line[size_t(i) * 4 + c];
            for (int i = 0; i < inner; ++i) {
                const int add = i + radius, drop = i - radius - 1;
                for (int c = 0; c < 4; ++c) {
                    if (add < inner)
                        sum[c] += line[size_t(add) * 4 + c];
                    if (drop >= 0)
                        sum[c] -= line[size_t(drop) * 4 + c];
                    pixel(i)[c] = uchar(sum[c] / window);
                }
            }
        }
    };
    for (int i = 0; i < 3; ++i) {
        pass(true);
        pass(false);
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

bool sameShadows(const std::vector<Shadow> &a, const std::vector<Shadow> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Shadow &x, const Shadow &y) {
        return x.color == y.color && x.offset == y.offset && x.blur == y.blur && x.spread == y.spread;
    });
}

QImage blurredShadows(const QRectF &shape, qreal radius, const std::vector<Shadow> &shadows, const QRectF &bounds,
                      qreal ratio)
{
    QImage image((bounds.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    for (const Shadow &s : shadows) {
        QImage layer(image.size(), QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(ratio);
        layer.fill(Qt::transparent);
        {
            QPainter p(&layer);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(-bounds.topLeft());
            const QRectF r = shape.translated(s.offset).adjusted(-s.spread, -s.spread, s.spread, s.spread);
            p.fillPath(roundedRect(r, radius + s.spread), QColor(s.color.red(), s.color.green(), s.color.blue()));
        }
        boxBlur(layer, int(std::lround(std::min(s.blur * 0.5, shadowExtent(s)) * ratio * 0.5)));
        QPainter p(&image);
        p.setOpacity(s.color.alphaF());
        p.drawImage(QPointF(0, 0), layer);
    }
    // Nothing shows under the shape itself, which is painted over it.
    fadeEdges(image, int(std::lround(4 * ratio)));
    return image;
}

} // namespace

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
            _pixmap = QPixmap::fromImage(blurredShadows(shape, radius, shadows, bounds, ratio));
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

QRectF startAligned(const QRectF &c, qreal width, bool rtl)
{
    return rtl ? QRectF(c.right() - width, c.top(), width, c.height()) : QRectF(c.left(), c.top(), width, c.height());
}

QRectF endAligned(const QRectF &c, qreal width, bool rtl) { return startAligned(c, width, !rtl); }

} // namespace platform::widgets
