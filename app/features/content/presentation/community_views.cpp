#include "app/features/content/presentation/community_views.h"

#include "app/core/page/page.h"
#include "app/core/utils/format.h"
#include "app/features/content/presentation/content_cards.h"
#include "app/features/content/presentation/content_labels.h"
#include "app/features/family/data/family_repository.h"
#include "app/shared/widgets/async_view.h"
#include "app/shared/widgets/decor.h"
#include "app/shared/widgets/story_card.h"

#include "platform/widgets/button.h"
#include "platform/widgets/chip.h"
#include "platform/widgets/text.h"
#include "platform/widgets/theme_scope.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace nestara {

using namespace platform::widgets;

namespace {

QVBoxLayout *fill(QWidget *widget)
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// A horizontally scrolling row of chips, inset s and s apart.
QHBoxLayout *chipRow(QVBoxLayout *into, QWidget *owner)
{
    auto *strip = new QWidget;
    auto *row = new QHBoxLayout(strip);
    const int gap = ThemeScope::of(owner).spacing.s;
    row->setContentsMargins(gap, gap, gap, gap);
    row->setSpacing(gap);
    auto *scroll = new QScrollArea(owner);
    scroll->setWidget(strip);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the chips; the strip follows the focus
    scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    scroll->setFixedHeight(strip->sizeHint().height() + 2 * gap + 40);
    scroll->viewport()->setAutoFillBackground(false);
    strip->setAutoFillBackground(false);
    into->addWidget(scroll);
    return row;
}

// A list column limited to the content width, inset m at the sides and room at the bottom for
// the floating button.
QWidget *listColumn(QWidget *&column, int bottom)
{
    column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    const Spacing &spacing = ThemeScope::of(column).spacing;
    layout->setContentsMargins(spacing.m, 0, spacing.m, bottom);
    layout->setSpacing(spacing.s);
    return new ContentWidth(column, kContentWidth);
}

// A scrolling list; the keyboard reaches it by its name to scroll cards that take no focus.
QScrollArea *scrolled(QWidget *content, const QString &accessibleName)
{
    auto *scroll = new QScrollArea;
    scroll->setAccessibleName(accessibleName);
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

// Room under the last card so the floating button never hides it.
constexpr int kFabRoom = 88;

constexpr const char *kStoryIdProperty = "storyId";

} // namespace

// ---- StoriesView ----

StoriesView::StoriesView(platform::state::Container &container, std::optional<QString> topic, QWidget *parent)
    : QWidget(parent), _container(container), _topic(std::move(topic))
{
    setObjectName(QStringLiteral("stories_view"));
    _body = fill(this);
    QHBoxLayout *row = chipRow(_body, this);
    auto addChip = [&](std::optional<QString> key, const QString &label) {
        auto *chip = new ChoiceChip(label);
        chip->setObjectName(QStringLiteral("topic_") + key.value_or(QStringLiteral("all")));
        connect(chip, &QAbstractButton::clicked, this, [this, key] { showTopic(key); });
        row->addWidget(chip);
        _chips.emplace_back(key, chip);
    };
    addChip(std::nullopt, QStringLiteral("همه"));
    for (const StoryTopic &t : storyTopics)
        addChip(QString::fromLatin1(t.key), QString::fromUtf8(t.label));
    row->addStretch(1);
    showTopic(_topic);
}

void StoriesView::showTopic(std::optional<QString> topic)
{
    // Another topic is another list: read from its top, every card closed.
    _openStories.clear();
    _scrollValue = 0;
    _topic = std::move(topic);
    for (auto &[key, chip] : _chips)
        chip->setChecked(key == _topic);
    delete _list;
    auto *view = new AsyncView<std::vector<Story>>(
        [this](const std::vector<Story> &stories) -> QWidget * {
            if (stories.empty())
                return new EmptyState(QStringLiteral("هنوز تجربه‌ای در این موضوع ثبت نشده است."), QStringLiteral("inbox"));
            QWidget *column = nullptr;
            QWidget *content = listColumn(column, kFabRoom);
            for (const Story &story : stories)
                column->layout()->addWidget(storyCard(story));
            static_cast<QVBoxLayout *>(column->layout())->addStretch(1);
            return keepingPosition(scrolled(content, QStringLiteral("فهرست تجربه‌ها")));
        },
        [this, topic = _topic] { _container.invalidate(storiesProvider(topic)); }, this);
    _list = view;
    _body->addWidget(view, 1);
    view->bind(_container, storiesProvider(_topic));
}

// A reload (after a like) rebuilds the list: the cards the family had opened open again, and a
// like still under way shows on its button.
QWidget *StoriesView::storyCard(const Story &story)
{
    auto *card = new StoryCard(story, [this, id = story.id()] { like(id); });
    card->likeButton()->setProperty(kStoryIdProperty, QVariant::fromValue(story.id()));
    card->likeButton()->setBusy(_liking.contains(story.id()));
    if (_openStories.contains(story.id()))
        card->tile()->setExpanded(true, false);
    connect(card->tile(), &ExpansionTile::expandedChanged, this, [this, id = story.id()](bool open) {
        if (open)
            _openStories.insert(id);
        else
            _openStories.erase(id);
    });
    return card;
}

// The new list scrolls to where the reader was in the one it replaces, as its height grows.
QScrollArea *StoriesView::keepingPosition(QScrollArea *list)
{
    _scroll = list;
    QScrollBar *bar = list->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this, list](int value) {
        if (!_restoringScroll && _scroll == list)
            _scrollValue = value;
    });
    connect(bar, &QScrollBar::rangeChanged, this, [this, list, bar] {
        if (_scroll != list)
            return;
        _restoringScroll = true;
        bar->setValue(_scrollValue);
        _restoringScroll = false;
    });
    return list;
}

void StoriesView::like(std::int64_t storyId)
{
    if (_liking.contains(storyId))
        return;
    _liking.insert(storyId);
    showLiking(storyId, true);
    // Likes of different stories may overlap, each guarded on its own. A failed like shows
    // nothing and reloads nothing: the button simply takes presses again.
    platform::page::runGuarded(
        this, [this, storyId](platform::page::ActionScope &scope) { return sendLike(scope, storyId); },
        [this, storyId](std::exception_ptr) { endLiking(storyId); });
}

// A like under way shows on its button, which takes no second press until the reply.
void StoriesView::showLiking(std::int64_t storyId, bool liking)
{
    for (auto *button : findChildren<Button *>(QStringLiteral("likeButton")))
        if (button->property(kStoryIdProperty).value<std::int64_t>() == storyId)
            button->setBusy(liking);
}

void StoriesView::endLiking(std::int64_t storyId)
{
    _liking.erase(storyId);
    showLiking(storyId, false);
}

QCoro::Task<> StoriesView::sendLike(platform::page::ActionScope &scope, std::int64_t storyId)
{
    const std::shared_ptr<ContentRepository> repository = _container.read(contentRepositoryProvider);
    auto liking = repository->likeStory(storyId);
    co_await scope(std::move(liking));
    endLiking(storyId);
    _container.invalidate(storiesProvider(_topic));
}

// ---- MarketView ----

MarketView::MarketView(platform::state::Container &container, QWidget *parent) : QWidget(parent), _container(container)
{
    setObjectName(QStringLiteral("market_view"));
    _body = fill(this);
    QHBoxLayout *row = chipRow(_body, this);
    auto addChips = [&](auto table, std::optional<QString> MarketKey::*filter, const char *prefix, bool checkMark) {
        for (const KeyLabel &entry : table) {
            Chip *chip = checkMark ? static_cast<Chip *>(new FilterChip(QString::fromUtf8(entry.label)))
                                   : static_cast<Chip *>(new ChoiceChip(QString::fromUtf8(entry.label)));
            const QString key = QString::fromLatin1(entry.key);
            chip->setObjectName(QLatin1String(prefix) + key);
            connect(chip, &QAbstractButton::clicked, this, [this, chip, filter, key] {
                MarketKey next = _key;
                // A second press on the selected chip clears its filter.
                next.*filter = _key.*filter == key ? std::nullopt : std::optional<QString>(key);
                showKey(next);
                Q_UNUSED(chip);
            });
            row->addWidget(chip);
        }
    };
    addChips(marketModes, &MarketKey::mode, "mode_", true);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    row->addWidget(divider);
    addChips(marketCategories, &MarketKey::category, "category_", false);
    row->addStretch(1);

    container.listen(currentCityProvider, this, [this](const platform::state::AsyncValue<std::optional<City>> &city) {
        if (!city.hasValue() || !city.value())
            return;
        if (_cityName != city.value()->name()) {
            _cityName = city.value()->name();
            emit cityNameChanged(_cityName);
        }
        if (_key.cityId != city.value()->id()) {
            MarketKey next = _key;
            next.cityId = city.value()->id();
            showKey(next);
        }
    });
    if (!_list)
        showKey(_key);
}

void MarketView::showKey(MarketKey key)
{
    _key = std::move(key);
    for (Chip *chip : findChildren<Chip *>()) {
        const QString name = chip->objectName();
        const bool selected = (name.startsWith(QLatin1String("mode_")) && _key.mode == name.mid(5)) ||
                              (name.startsWith(QLatin1String("category_")) && _key.category == name.mid(9));
        chip->setChecked(selected);
    }
    delete _list;
    auto *view = new AsyncView<std::vector<MarketItem>>(
        [](const std::vector<MarketItem> &items) -> QWidget * {
            if (items.empty())
                return new EmptyState(QStringLiteral("آگهی‌ای پیدا نشد. اولین نفر باشید!"), QStringLiteral("storefront"));
            QWidget *column = nullptr;
            QWidget *content = listColumn(column, kFabRoom);
            for (const MarketItem &item : items)
                addMarketListingCard(column, item);
            static_cast<QVBoxLayout *>(column->layout())->addStretch(1);
            return scrolled(content, QStringLiteral("فهرست آگهی‌ها"));
        },
        [this, key = _key] { _container.invalidate(marketProvider(key)); }, this);
    _list = view;
    _body->addWidget(view, 1);
    view->bind(_container, marketProvider(_key));
}

// ---- ClubView ----

ClubView::ClubView(platform::state::Container &container, QWidget *parent) : QWidget(parent), _container(container)
{
    setObjectName(QStringLiteral("club_view"));
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    const Spacing &spacing = ThemeScope::of(this).spacing;
    // The page frame around the view gives the inset.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *card = new AsyncView<ClubCard>([](const ClubCard &c) -> QWidget * {
        auto *face = new FamilyCard({c.name().value_or(QStringLiteral("خانواده شما")), toPersianDigits(c.childrenCount()),
                                     labelOf(membershipLevels, c.level()), toPersianDigits(c.memberId()),
                                     toPersianDigits(c.verifyCode())});
        // A layout asks a widget that has a layout of its own for that layout's height; the
        // holder asks the card itself, so that its ratio decides.
        return new ContentWidth(face, QWIDGETSIZE_MAX);
    });
    card->setObjectName(QStringLiteral("club_card"));
    layout->addWidget(card);
    layout->addSpacing(spacing.l);
    auto *heading = new Text(QStringLiteral("مزایای شرکای باشگاه"), &TextTheme::titleMedium);
    heading->setObjectName(QStringLiteral("offers_heading"));
    layout->addWidget(heading);
    layout->addSpacing(spacing.s);
    auto *offers = new QWidget;
    _offers = fill(offers);
    layout->addWidget(offers);
    layout->addStretch(1);
    fill(this)->addWidget(new ContentWidth(column, kContentWidth));

    card->bind(container, clubCardProvider);
    // The locks follow the card: its child count (kept while it reloads), 0 until it has come.
    container.listen(clubCardProvider, this, [this](const platform::state::AsyncValue<ClubCard> &value) {
        const std::int64_t children = value.hasValue() ? value.value().childrenCount() : 0;
        if (children != _children || !_offerList) {
            _children = children;
            showOffers();
        }
    });
    container.listen(currentCityProvider, this, [this](const platform::state::AsyncValue<std::optional<City>> &city) {
        const std::optional<std::int64_t> id =
            city.hasValue() && city.value() ? std::optional(city.value()->id()) : std::nullopt;
        if (id != _cityId) {
            _cityId = id;
            showOffers();
        }
    });
}

void ClubView::refresh()
{
    // A value still on its way is waited for: asking again would drop the reply about to come,
    // and a family pressing F5 on a slow line would never see one.
    if (!_container.read(clubCardProvider).isLoading())
        _container.invalidate(clubCardProvider);
    if (!_container.read(clubOffersProvider(_cityId)).isLoading())
        _container.invalidate(clubOffersProvider(_cityId));
}

void ClubView::showOffers()
{
    delete _offerList;
    auto *view = new AsyncView<std::vector<ClubOffer>>([children = _children](const std::vector<ClubOffer> &offers) {
        auto *list = new QWidget;
        fill(list)->setSpacing(ThemeScope::of(list).spacing.s);
        for (const ClubOffer &offer : offers)
            addClubOfferCard(list, offer, isOfferLocked(offer, children));
        return list;
    });
    view->setObjectName(QStringLiteral("club_offers"));
    _offerList = view;
    _offers->addWidget(view);
    view->bind(_container, clubOffersProvider(_cityId));
}

} // namespace nestara
