#pragma once

#include "platform/widgets/icon.h"

#include <QMargins>
#include <QWidget>

#include <optional>

namespace nestara {

// A rounded box filled with one theme colour whose content reads in a matching colour (a number
// box in primary, the feedback card in secondary container, a tag on a gradient). The content
// inherits the text colour, so plain kit texts and icons inside follow it.
class FilledBox : public QWidget {
    Q_OBJECT
public:
    // An empty `content` picker keeps the inherited text colour; no radius takes the theme's card
    // radius.
    FilledBox(platform::widgets::ColorPicker fill, platform::widgets::ColorPicker content, std::optional<qreal> radius,
              const QMargins &padding, QWidget *parent = nullptr);

    QColor fillColor() const;

protected:
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *event) override;

private:
    void applyContentColor();

    platform::widgets::ColorPicker _fill;
    platform::widgets::ColorPicker _content;
    std::optional<qreal> _radius;
    bool _applying = false;
};

} // namespace nestara
