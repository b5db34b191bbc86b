/*
 * Builds the card around a single ExpansionTile that fills it edge to edge, so the only inset is
 * the one given to the body.
 */
#include "app/shared/widgets/expandable_card.h"

#include "app/shared/widgets/decor.h"

#include "platform/widgets/list_tile.h"

#include <QLayout>
#include <QVBoxLayout>

namespace nestara {

using namespace platform::widgets;

ExpandableCard::ExpandableCard(const QString &icon, const Color &color, const QString &title,
                               const QString &subtitle, QWidget *body, const QMargins &bodyMargins, QWidget *parent)
    : Card(parent), _tile(new ExpansionTile(title, subtitle))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_tile);
    _tile->header()->setLeading(new IconBadge(icon, color, 42, false));
    _tile->setBody(body);
    // The body's inset belongs to the tile's own holder, reached by object name; if no widget has
    // that name, the margins are not applied.
    if (QWidget *holder = _tile->findChild<QWidget *>(QStringLiteral("expansion_body")))
        holder->layout()->setContentsMargins(bodyMargins);
}

} // namespace nestara
