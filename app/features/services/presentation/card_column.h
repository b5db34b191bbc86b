#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace nestara {

// `count` cards in one scrolling keyed list, inset and spaced by the theme's medium spacing, in
// order; `card(i)` makes the i-th when the list first shows it.
QWidget *scrollingCardColumn(const QWidget *themed, const QString &objectName, int count,
                             std::function<QWidget *(int index)> card);

} // namespace nestara
