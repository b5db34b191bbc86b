#include "app/features/services/presentation/card_column.h"

#include "platform/widgets/keyed_list_view.h"
#include "platform/widgets/theme_scope.h"

#include <vector>

namespace nestara {

QWidget *scrollingCardColumn(const QWidget *themed, const QString &objectName, int count,
                             std::function<QWidget *(int index)> card)
{
    const int inset = platform::widgets::ThemeScope::of(themed).spacing.m;
    auto *list = new platform::widgets::KeyedListView;
    list->setObjectName(objectName);
    list->setSpacing(inset);
    list->setRowMargins(QMargins(inset, inset, inset, inset));
    // The replies hold no identifiers; a list is replaced as a whole, so positions serve as keys.
    list->setRowFactory([card = std::move(card)](const QString &key) { return card(key.toInt()); });
    std::vector<QString> keys;
    keys.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        keys.push_back(QString::number(i));
    list->setRows(keys);
    return list;
}

} // namespace nestara
