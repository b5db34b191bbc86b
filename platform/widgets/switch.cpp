/*
 * Draws an on/off switch whose thumb slides between two ends, and wraps it in a row with a title
 * and an optional subtitle. Changes of the checked state arrive through the toggled signal, which
 * moves _position from 0 to 1 or back, by animation or at once. Painting derives colours, thumb
 * size and thumb place from _position, so a half-finished slide shows a blend of both states. The
 * row keeps no state of its own: it forwards to its switch and repeats the switch's signal.
 */
#include "platform/widgets/switch.h"

#include "platform/widgets/animations.h"
#include "platform/widgets/text.h"
#include "platform/widgets/theme_scope.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace platform::widgets {

Switch::Switch(QWidget *parent) : ButtonBase(parent)
{
    setCheckable(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _slide.setDuration(150);
    _slide.setEasingCurve(QEasingCurve::OutCubic);
    connect(&_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _position = v.toReal();
        update();
    });
    // The running slide is stopped first and the new one starts from the current _position, so a
    // toggle in mid-slide turns back from there without a jump. A switch that is not visible takes
    // its end position at once.
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        _slide.stop();
        if (isVisible()) {
            _slide.setStartValue(_position);
            _slide.setEndValue(on ? 1.0 : 0.0);
            Animations::start(_slide);
        } else {
            _position = on ? 1 : 0;
        }
    });
}

void Switch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData &t = theme();
    const SwitchStyle &s = t.switchStyle;
    const SwitchMetrics &m = s.metrics;
    const QSizeF size = m.track;
    const QRectF track(QPointF(width() - size.width(), height() - size.height()) / 2, size);
    const qreal end = size.height() / 2; // the thumb's centre at either end, from the edge
    const qreal p = _position;
    QColor trackColor = mixColors(s.trackOff, s.trackOn, p);
    QColor thumbColor = mixColors(s.thumbOff, s.thumbOn, p);
    QColor outline = withAlpha(s.trackOutline, 1 - p);
    // The disabled colours replace the blended ones, and they follow isChecked() rather than the
    // slide.
    if (!isEnabled()) {
        trackColor = withAlpha(t.scheme.onSurface, isChecked() ? 0.12 : 0.04);
        thumbColor = withAlpha(t.scheme.onSurface, 0.38);
        outline = withAlpha(t.scheme.onSurface, isChecked() ? 0 : 0.12);
    }
    const QPainterPath shape = roundedRect(track, end);
    painter.fillPath(shape, trackColor);
    paintInsideBorder(painter, track, end, {outline, m.outlineWidth});
    // The thumb grows as it moves to the end edge.
    const bool rtl = isRtl(this);
    // Left to right the centre runs from one radius inside the left edge to one radius inside the
    // right; right to left swaps the ends.
    const qreal diameter = m.thumbOff + (m.thumbOn - m.thumbOff) * p;
    const qreal from = track.left() + end, to = track.right() - end;
    const qreal cx = rtl ? to + (from - to) * p : from + (to - from) * p;
    const QPointF center(cx, track.center().y());
    // Drawn before the thumb, so the halo lies beneath it.
    if (isEnabled() && (underMouse() || isDown() || hasFocus())) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(isChecked() ? s.trackOn : t.scheme.onSurface, 0.1));
        painter.drawEllipse(center, m.halo, m.halo);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(thumbColor);
    painter.drawEllipse(center, diameter / 2, diameter / 2);
    // The check mark fades in over the second half of the slide: at p = 0.75 its alpha is (0.75 -
    // 0.5) * 2 = 0.5.
    if (p > 0.5 && isEnabled())
        paintIcon(painter, QRectF(center - QPointF(m.checkSize, m.checkSize) / 2, QSizeF(m.checkSize, m.checkSize)),
                  QStringLiteral("check"), m.checkSize, withAlpha(s.trackOn, (p - 0.5) * 2));
}

SwitchRow::SwitchRow(const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent), _switch(new Switch(this))
{
    _switch->setObjectName(QStringLiteral("switch"));
    // Switch::paintEvent draws no text; the visible title is the separate Text below.
    _switch->setText(title);
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 8, 8);
    row->setSpacing(16);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleText = new Text(title, &TextTheme::titleSmall, this);
    titleText->setObjectName(QStringLiteral("title"));
    texts->addWidget(titleText);
    if (!subtitle.isEmpty()) {
        auto *sub = new Text(subtitle, &TextTheme::bodyMedium, this);
        sub->setObjectName(QStringLiteral("subtitle"));
        sub->setColor([](const ThemeData &t) { return t.scheme.onSurfaceVariant; });
        texts->addWidget(sub);
    }
    row->addLayout(texts, 1);
    row->addWidget(_switch, 0, Qt::AlignVCenter);
    connect(_switch, &QAbstractButton::toggled, this, &SwitchRow::toggled);
}

bool SwitchRow::isChecked() const { return _switch->isChecked(); }
void SwitchRow::setChecked(bool checked) { _switch->setChecked(checked); }

void SwitchRow::mouseReleaseEvent(QMouseEvent *event)
{
    // The release must still be inside the row, so dragging off cancels the click. toggle() works
    // on a disabled button too, hence the isEnabled() test.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _switch->isEnabled())
        _switch->toggle();
}

} // namespace platform::widgets
