#include "platform/widgets/cached_source_effect.h"

#include <QPainter>

#include <algorithm>

namespace platform::widgets {

CachedSourceEffect::CachedSourceEffect(QObject *parent) : QGraphicsEffect(parent)
{
    connect(this, &QGraphicsEffect::enabledChanged, this, [this](bool enabled) {
        if (!enabled)
            _picture = QPixmap();
    });
}

QPixmap CachedSourceEffect::cachedSource(QPoint *offset)
{
    // Qt keeps the source's last picture in its pixmap cache until anything inside the source is
    // updated (or the cache needs the room); while the copy kept here still shares it, nothing has
    // changed. An updated source, or a picture the cache could not hold, is rendered again.
    if (needsRendering()) {
        _picture = QPixmap(); // freed first, so the new picture can take its memory
        _picture = sourcePixmap(Qt::LogicalCoordinates, &_offset);
        _renderedSize = sourceBoundingRect(Qt::LogicalCoordinates).size();
    }
    *offset = _offset;
    return _picture;
}

bool CachedSourceEffect::needsRendering() const { return _picture.isNull() || _picture.isDetached(); }

QPixmap CachedSourceEffect::keptPicture(QPoint *offset) const
{
    *offset = _offset;
    return _picture;
}

bool CachedSourceEffect::keptPictureFits() const
{
    return hasKeptPicture() && sourceBoundingRect(Qt::LogicalCoordinates).size() == _renderedSize;
}

void OpacityEffect::setOpacity(qreal opacity)
{
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (opacity == _opacity)
        return;
    _opacity = opacity;
    update();
}

void OpacityEffect::setShift(QPointF shift)
{
    if (shift == _shift)
        return;
    _shift = shift;
    update();
}

void OpacityEffect::draw(QPainter *painter)
{
    if (_opacity >= 1 && _shift.isNull()) {
        drawSource(painter);
        return;
    }
    if (_opacity <= 0)
        return;
    QPoint offset;
    const QPixmap picture = cachedSource(&offset);
    drawFaded(painter, picture, offset);
}

void OpacityEffect::drawFaded(QPainter *painter, const QPixmap &picture, QPoint offset) const
{
    painter->save();
    painter->setOpacity(_opacity);
    painter->drawPixmap(offset + _shift, picture);
    painter->restore();
}

} // namespace platform::widgets
