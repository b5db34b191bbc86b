#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace nestara {

// `count` cards in one scrolling keyed list, inset and spaced by the theme's medium spacing, in
// order; `card(i)` makes the i-th when the list first shows it. `accessibleName` names the list,
// which the keyboard reaches to scroll cards that take no focus.
QWidget *scrollingCardColumn(const QWidget *themed, const QString &objectName, const QString &accessibleName, int count,
                             std::function<QWidget *(int index)> card);

} // namespace nestara
