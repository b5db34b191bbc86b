/*
 * Paints a rounded rectangle in a colour picked from the theme and, when given a content picker,
 * writes a matching text colour into its own palette for child widgets to inherit. The fill is
 * looked up at each paint, but the content colour is stored in the palette, so it has to be set
 * again after a palette or parent change.
 */
#include "app/features/solver/presentation/filled_box.h"

#include "platform/widgets/theme_scope.h"

#include <QEvent>
#include <QPainter>

namespace nestara {

using platform::widgets::ThemeScope;

FilledBox::FilledBox(platform::widgets::ColorPicker fill, platform::widgets::ColorPicker content, std::optional<qreal> radius,
                     const QMargins &padding, QWidget *parent)
    : QWidget(parent), _fill(std::move(fill)), _content(std::move(content)), _radius(radius)
{
    setContentsMargins(padding);
    applyContentColor();
}

QColor FilledBox::fillColor() const { return _fill(ThemeScope::of(this)); }

void FilledBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fillColor());
    // Capped at half the shorter side: a 40 by 40 box becomes a full circle at radius 20, and a
    // larger radius is cut to 20 as well.
    const qreal radius = std::min(_radius.value_or(ThemeScope::of(this).radius), std::min(width(), height()) / 2.0);
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
}

void FilledBox::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        applyContentColor();
}

void FilledBox::applyContentColor()
{
    if (!_content || _applying)
        return;
    // Setting the palette raises another PaletteChange; the flag stops the echo.
    _applying = true;
    QPalette p = palette();
    const QColor on = _content(ThemeScope::of(this));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, on);
    setPalette(p);
    _applying = false;
    update();
}

} // namespace nestara
