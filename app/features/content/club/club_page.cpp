#include "app/features/content/club/club_page.h"

#include "app/core/utils/format.h"
#include "app/features/content/club/club_cards.h"
#include "app/features/content/club/club_data.h"
#include "app/features/content/club/club_labels.h"
#include "app/features/family/data/family_repository.h"
#include "app/shared/widgets/async_view.h"

#include "platform/widgets/content_width.h"
#include "platform/widgets/pull_to_refresh.h"
#include "platform/widgets/text.h"
#include "platform/widgets/theme_scope.h"

#include <QVBoxLayout>

namespace nestara {

using namespace platform::widgets;

ClubPage::ClubPage(const PageContext &context, QWidget *parent)
    : Page(context, PageOptions{.title = QStringLiteral("باشگاه خانواده")}, parent), _refresh(pullToRefresh())
{
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("club_view"));
    auto *layout = new QVBoxLayout(column);
    const Spacing &spacing = ThemeScope::of(this).spacing;
    // The page frame around the column gives the inset.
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
    _offers = new QVBoxLayout;
    _offers->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(_offers);
    layout->addStretch(1);
    addSection(new ContentWidth(column, kContentWidth));
    addBodyStretch();

    card->bind(container(), clubCardProvider);
    // The locks follow the card: its child count (kept while it reloads), 0 until it has come.
    watch(clubCardProvider, [this](const platform::state::AsyncValue<ClubCard> &value) {
        const std::int64_t children = value.hasValue() ? value.value().childrenCount() : 0;
        if (children != _children || !_offerList) {
            _children = children;
            showOffers();
        }
    });
    watch(currentCityProvider, [this](const platform::state::AsyncValue<std::optional<City>> &city) {
        const std::optional<std::int64_t> id =
            city.hasValue() && city.value() ? std::optional(city.value()->id()) : std::nullopt;
        if (id != _cityId) {
            _cityId = id;
            showOffers();
        }
    });

    // F5 works wherever the focus is on this page (the rail included) while the club is shown.
    _refresh->setRefreshKeyContext(Qt::WindowShortcut);
    connect(_refresh, &PullToRefresh::refreshRequested, this, [this] {
        refresh();
        // Done at once: the card and the offers show their new replies as they come.
        _refresh->setRefreshing(false);
    });
}

// Reloads the card and the offers of the current city, and the family's city when it failed.
void ClubPage::refresh()
{
    // A first value still on its way is waited for: asking again would drop the reply about to
    // come, and a family pressing F5 on a slow line would never see one. A value that failed is
    // asked again at once, even while it waits to retry: the family pressed F5 because it sees
    // the failure (the service is back, say).
    const auto reload = [this](const auto &provider) {
        const auto value = container().read(provider);
        if (!value.isLoading() || value.hasError())
            container().invalidate(provider);
    };
    reload(clubCardProvider);
    reload(clubOffersProvider(_cityId));
    if (container().read(currentCityProvider).hasError()) {
        reload(familyProfileProvider);
        reload(citiesProvider);
    }
}

void ClubPage::showOffers()
{
    delete _offerList;
    auto *view = new AsyncView<std::vector<ClubOffer>>([children = _children](const std::vector<ClubOffer> &offers) {
        auto *list = new QWidget;
        auto *cards = new QVBoxLayout(list);
        cards->setContentsMargins(0, 0, 0, 0);
        cards->setSpacing(ThemeScope::of(list).spacing.s);
        for (const ClubOffer &offer : offers)
            addClubOfferCard(list, offer, isOfferLocked(offer, children));
        return list;
    });
    view->setObjectName(QStringLiteral("club_offers"));
    _offerList = view;
    _offers->addWidget(view);
    view->bind(container(), clubOffersProvider(_cityId));
}

} // namespace nestara
