#pragma once

// The card lists of the services screens: one layout, and the centres' list kept by id.

#include "app/shared/models/service_center.h"
#include "app/shared/widgets/card_list.h"

#include <QString>

#include <functional>

class QWidget;

namespace nestara {

// Lays `list` out as a column of cards, inset and spaced by the theme's medium spacing.
void applyCardColumnLayout(platform::widgets::KeyedListView *list);

// The centres as tiles, each kept by the centre's id across replies, laid out as above.
CardList<ServiceCenter> *centresList();

// `count` cards in one scrolling keyed list laid out as above, in order; `card(i)` makes the i-th
// when the list first shows it.
QWidget *scrollingCardColumn(const QString &objectName, int count,
                             std::function<QWidget *(int index)> card);

} // namespace nestara
