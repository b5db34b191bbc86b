#pragma once

// The server-backed regions of the stories, market and club screens.

#include "app/features/content/data/content_repository.h"

#include "platform/page/action.h"
#include "platform/state/container.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <set>

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace platform::widgets {
class Chip;
}

namespace nestara {

class AsyncViewBase;


// Stories of one topic (or all): the topic chips and the list of story cards with their like.
class StoriesView : public QWidget {
    Q_OBJECT
public:
    StoriesView(platform::state::Container &container, std::optional<QString> topic, QWidget *parent = nullptr);
    const std::optional<QString> &topic() const { return _topic; }
    // Sends one like for the story; a second press while it is under way is ignored.
    void like(std::int64_t storyId);

private:
    void showTopic(std::optional<QString> topic);
    QWidget *storyCard(const Story &story);
    QScrollArea *keepingPosition(QScrollArea *list);
    QCoro::Task<> sendLike(platform::page::ActionScope &scope, std::int64_t storyId);
    void showLiking(std::int64_t storyId, bool liking);
    void endLiking(std::int64_t storyId);

    platform::state::Container &_container;
    std::optional<QString> _topic;
    std::vector<std::pair<std::optional<QString>, platform::widgets::Chip *>> _chips;
    QVBoxLayout *_body;
    QPointer<AsyncViewBase> _list;
    std::set<std::int64_t> _liking;
    // The reader's place in the list, kept across reloads of the same topic.
    std::set<std::int64_t> _openStories;
    QPointer<QScrollArea> _scroll;
    int _scrollValue = 0;
    bool _restoringScroll = false;
};

// The market of the family's city: mode and category chips, each cleared by a second press.
class MarketView : public QWidget {
    Q_OBJECT
public:
    explicit MarketView(platform::state::Container &container, QWidget *parent = nullptr);
    const MarketKey &key() const { return _key; }
    // The city's name once known, for the title.
    const QString &cityName() const { return _cityName; }

signals:
    void cityNameChanged(const QString &name);

private:
    void showKey(MarketKey key);

    platform::state::Container &_container;
    MarketKey _key;
    QString _cityName;
    QVBoxLayout *_body;
    QPointer<AsyncViewBase> _list;
};

// The family's club card and the partners' offers, locked by the card's number of children.
class ClubView : public QWidget {
    Q_OBJECT
public:
    explicit ClubView(platform::state::Container &container, QWidget *parent = nullptr);
    // Reloads the card and the offers of the current city (pull-to-refresh, F5).
    void refresh();

private:
    void showOffers();

    platform::state::Container &_container;
    std::optional<std::int64_t> _cityId;
    std::int64_t _children = 0;
    QVBoxLayout *_offers;
    QPointer<AsyncViewBase> _offerList;
};

} // namespace nestara
