#pragma once

#include "app/core/theme/color.h"

#include "platform/widgets/card.h"

namespace platform::widgets {
class ExpansionTile;
}

namespace nestara {

// A card holding one expandable row, collapsed at first: a tinted badge, a title and a subtitle
// in the header, and `body` below it once expanded, inset by `bodyMargins`.
class ExpandableCard : public platform::widgets::Card {
    Q_OBJECT
public:
    ExpandableCard(const QString &icon, const Color &color, const QString &title, const QString &subtitle,
                   QWidget *body, const QMargins &bodyMargins, QWidget *parent = nullptr);

    platform::widgets::ExpansionTile *tile() const { return _tile; }

private:
    platform::widgets::ExpansionTile *_tile;
};

} // namespace nestara
