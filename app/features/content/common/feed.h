#pragma once

// What the two community feeds (stories and the market) share: a strip of filter chips across
// the page over a list of cards in the reading column.

#include "app/shared/widgets/async_view.h"
#include "app/shared/widgets/card_list.h"

#include "platform/state/container.h"

#include "platform/widgets/scroll_row.h"

#include <QPointer>
#include <QVBoxLayout>

class QHBoxLayout;

namespace platform::widgets {
class Chip;
}

namespace nestara {

// A row of chips inset and spaced by the theme's small spacing, scrolling sideways when it
// overflows; the keyboard goes to the chips and the strip follows the focus.
class ChipStrip : public platform::widgets::ScrollRow {
    Q_OBJECT
public:
    explicit ChipStrip(QWidget *parent = nullptr);

    void addChip(platform::widgets::Chip *chip);
    // A thin line between two groups of chips.
    void addDivider();

private:
    QHBoxLayout *_row;
};

// Lays `list` out as a feed: cards in the reading column the theme's small spacing apart, inset
// at the sides, with room under the last card so the floating button never hides it.
void applyFeedLayout(platform::widgets::KeyedListView *list);

// A feed: the chip strip right on the list of the filter chosen with it (or the list alone). Each filter shows its own
// list, read from its top with every card closed; a reload of the same filter updates its list in
// place, keeping the cards the family opened and the place it was reading at.
template <typename T>
class Feed : public QWidget {
public:
    struct Options {
        QString listName;       // the list's object name
        QString accessibleName; // the list's name for the keyboard and assistive technology
        QString emptyMessage;
        QString emptyIcon;
        typename CardList<T>::Callbacks cards;
    };

    // A feed with nothing to filter has no strip (`chips` null).
    Feed(ChipStrip *chips, Options options, QWidget *parent = nullptr)
        : QWidget(parent), _options(std::move(options)), _layout(new QVBoxLayout(this))
    {
        _layout->setContentsMargins(0, 0, 0, 0);
        _layout->setSpacing(0);
        if (chips)
            _layout->addWidget(chips);
    }

    // Shows the list `provider` holds (another filter's), with retry asking it again.
    template <typename P>
    void show(platform::state::Container &container, const P &provider)
    {
        delete _view;
        auto *view = new AsyncView<std::vector<T>>(
            [this](const std::vector<T> &items) { return list(items); },
            [&container, kept = platform::state::keptName(provider)] { container.invalidate(platform::state::nameOf(kept)); });
        _view = view;
        _layout->addWidget(view, 1);
        view->bind(container, provider);
    }

    // The card of `key` in the list shown; null when it is not there.
    QWidget *card(const QString &key) const { return _list ? _list->row(key) : nullptr; }

private:
    QWidget *list(const std::vector<T> &items)
    {
        if (items.empty())
            return new EmptyState(_options.emptyMessage, _options.emptyIcon);
        if (!_list) {
            _list = new CardList<T>(_options.listName, _options.accessibleName, _options.cards);
            applyFeedLayout(_list);
        }
        _list->setItems(items);
        return _list;
    }

    Options _options;
    QVBoxLayout *_layout;
    QPointer<AsyncViewBase> _view;
    QPointer<CardList<T>> _list;
};

} // namespace nestara
