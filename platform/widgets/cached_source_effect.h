#pragma once

#include <QGraphicsEffect>
#include <QPixmap>

namespace platform::widgets {

// A graphics effect that draws its source from a picture kept between frames. Qt renders a
// widget's whole subtree into a new offscreen picture at every frame of an effect; an entrance
// that only changes opacity and position then pays a full offscreen paint per frame. Here the
// picture is rendered again only when something inside the source has changed, and freed when the
// effect is turned off (a finished entrance keeps no copy of its section).
class CachedSourceEffect : public QGraphicsEffect {
public:
    explicit CachedSourceEffect(QObject *parent = nullptr);

protected:
    // The source in logical coordinates, and where it goes (as sourcePixmap gives them).
    QPixmap cachedSource(QPoint *offset);
    // Whether cachedSource would render the source again (nothing kept, or changed since).
    bool needsRendering() const;
    // The last picture rendered, stale or not, and where it goes; none before the first. A copy
    // still held when cachedSource runs would make a stale picture look current.
    bool hasKeptPicture() const { return !_picture.isNull(); }
    QPixmap keptPicture(QPoint *offset) const;
    // Whether the source still has the size the kept picture was rendered at: a section moved by
    // a change above it looks the same as it did.
    bool keptPictureFits() const;

private:
    QPixmap _picture;
    QPoint _offset;
    QSizeF _renderedSize;
};

// Opacity (and a shift) as an entrance fades a widget in, from the kept picture. Fully opaque
// and unshifted, the widget paints as it would without the effect.
class OpacityEffect : public CachedSourceEffect {
public:
    using CachedSourceEffect::CachedSourceEffect;

    qreal opacity() const { return _opacity; }
    void setOpacity(qreal opacity);
    QPointF shift() const { return _shift; }
    // Where the picture is drawn, relative to the widget: a slide.
    void setShift(QPointF shift);

protected:
    void draw(QPainter *painter) override;
    // Draws `picture` (put at `offset`) with the opacity and shift.
    void drawFaded(QPainter *painter, const QPixmap &picture, QPoint offset) const;

private:
    qreal _opacity = 1;
    QPointF _shift;
};

} // namespace platform::widgets
