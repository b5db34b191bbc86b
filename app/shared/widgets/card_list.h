#pragma once

// A scrolling list of cards, one per item, each kept by its item's identity across replies: a
// card keeps what the family opened in it, and the list keeps its scroll position and focus.

#include "platform/widgets/keyed_list_rows.h"

#include <QMargins>

#include <vector>

namespace nestara {

template <typename T>
class CardList : public platform::widgets::KeyedListView {
public:
    using Callbacks = typename platform::widgets::KeyedListRows<T>::Callbacks;

    // `accessibleName` names the list, which the keyboard reaches to scroll cards that take no focus.
    CardList(const QString &objectName, const QString &accessibleName, Callbacks callbacks, QWidget *parent = nullptr)
        : KeyedListView(parent), _rows(new platform::widgets::KeyedListRows<T>(this, std::move(callbacks)))
    {
        setObjectName(objectName);
        setAccessibleName(accessibleName);
    }

    void setItems(const std::vector<T> &items) { _rows->setItems(items); }

private:
    platform::widgets::KeyedListRows<T> *_rows;
};

} // namespace nestara
