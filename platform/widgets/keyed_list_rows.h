#pragma once

#include "platform/widgets/keyed_list_view.h"

#include <QObject>
#include <QString>

#include <functional>
#include <unordered_map>
#include <vector>

namespace platform::widgets {

// Binds a list of values to a KeyedListView: a row per distinct key, created from its value the
// first time the key appears and updated only when the value of its key changes (T needs ==).
// Owned by the view. See KeyedListView for an example.
template <typename T>
class KeyedListRows : public QObject {
public:
    struct Callbacks {
        std::function<QString(const T &)> key;
        std::function<QWidget *(const T &)> create;
        std::function<void(QWidget *, const T &)> update;
    };

    KeyedListRows(KeyedListView *view, Callbacks callbacks) : QObject(view), _view(view), _callbacks(std::move(callbacks))
    {
        _view->setRowFactory([this](const QString &key) { return _callbacks.create(_items.at(key)); });
    }

    // Shows `items` in their order; a repeated key keeps its first value.
    void setItems(const std::vector<T> &items)
    {
        std::vector<QString> keys;
        keys.reserve(items.size());
        std::unordered_map<QString, T> next;
        next.reserve(items.size());
        for (const T &item : items) {
            QString key = _callbacks.key(item);
            if (!next.try_emplace(key, item).second)
                continue;
            if (const auto old = _items.find(key); old != _items.end() && !(old->second == item)) {
                // A row not made yet is made from the new item when it comes into view.
                if (QWidget *row = _view->madeRow(key)) {
                    _callbacks.update(row, item);
                    _view->invalidateRow(key);
                }
            }
            keys.push_back(std::move(key));
        }
        _items = std::move(next);
        _view->setRows(keys);
    }

private:
    KeyedListView *_view;
    Callbacks _callbacks;
    std::unordered_map<QString, T> _items;
};

} // namespace platform::widgets
