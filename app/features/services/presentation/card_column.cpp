/*
 * Builds the card lists used by the services screens. Both builders create a keyed list, run it
 * through the same layout step and return it without passing a parent, so the caller has to place
 * it in a layout or delete it.
 */
#include "app/features/services/presentation/card_column.h"

#include "app/shared/widgets/service_tile.h"

#include "platform/widgets/keyed_list_view.h"
#include "platform/widgets/theme_scope.h"

#include <vector>

namespace nestara {

void applyCardColumnLayout(platform::widgets::KeyedListView *list)
{
    const int inset = platform::widgets::ThemeScope::of(list).spacing.m;
    list->setSpacing(inset);
    list->setRowMargins(QMargins(inset, inset, inset, inset));
}

CardList<ServiceCenter> *centresList()
{
    // The id is the key, so a centre that returns in a later reply keeps its tile and goes through
    // update. The cast holds because create makes nothing but ServiceTile.
    auto *list = new CardList<ServiceCenter>(
        QStringLiteral("centersList"), QStringLiteral("فهرست مراکز خدمات"),
        {.key = [](const ServiceCenter &c) { return QString::number(c.id()); },
         .create = [](const ServiceCenter &c) { return new ServiceTile(c); },
         .update = [](QWidget *tile, const ServiceCenter &c) { static_cast<ServiceTile *>(tile)->setCenter(c); }});
    applyCardColumnLayout(list);
    return list;
}

QWidget *scrollingCardColumn(const QString &objectName, int count,
                             std::function<QWidget *(int index)> card)
{
    auto *list = new platform::widgets::KeyedListView;
    list->setObjectName(objectName);
    applyCardColumnLayout(list);
    // The items hold no identifiers; a list is replaced as a whole, so positions serve as keys.
    list->setRowFactory([card = std::move(card)](const QString &key) { return card(key.toInt()); });
    std::vector<QString> keys;
    // The count must not be negative: the cast would turn it into a huge size. Three cards give
    // the keys "0", "1" and "2".
    keys.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        keys.push_back(QString::number(i));
    list->setRows(keys);
    return list;
}

} // namespace nestara
