/*
 * Puts together the profile card, the navigation rows and the sign-out row as three sections. The
 * city and the profile come from separate providers and may arrive in either order, so the page
 * keeps the latest city in _city and the current card in _card, and whichever comes second
 * completes the display. Rows push their location on the router, while signing out triggers a
 * shared action.
 */
#include "app/features/family/presentation/family_page.h"

#include "app/core/router/app_router.h"
#include "app/features/auth/data/auth_controller.h"
#include "app/features/family/data/family_repository.h"
#include "app/features/family/presentation/family_cards.h"
#include "app/shared/widgets/async_view.h"

#include "platform/widgets/list_tile.h"

#include <QVBoxLayout>

#include <array>

namespace nestara {

using platform::state::AsyncValue;

namespace {

struct Shortcut {
    // Read with fromUtf8 because the titles are Persian; the icon names are plain ASCII and go
    // through fromLatin1.
    const char *title; // UTF-8
    const char *icon;
    QString location;
};

// The table is built on the first call and then shared, because some locations are computed by
// functions and cannot be constants.
const std::array<Shortcut, 8> &shortcuts()
{
    static const std::array<Shortcut, 8> table{{
        {"مسیر خانواده", "route", routes::kJourney},
        {"محاسبه‌گر هزینه", "calculate", routes::kCalculator},
        {"حمایت‌ها و تسهیلات من", "volunteer_activism", benefitsLocation(true)},
        {"آموزش ازدواج و ارتباط", "favorite_border", learnLocation(QStringLiteral("marriage"))},
        {"ویژه پدرها", "man", learnLocation(QStringLiteral("fathers"))},
        {"حقوق شغلی و اقتصاد خانواده", "work", learnLocation(QStringLiteral("finance"))},
        {"یک خانواده، یک تجربه", "forum", routes::kStories},
        {"بازارچه خانواده", "storefront", routes::kMarket},
    }};
    return table;
}

// A column of rows without margins of its own.
QVBoxLayout *rows(QWidget *section)
{
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

} // namespace

FamilyPage::FamilyPage(const PageContext &context, QWidget *parent)
    : Page(context, {.title = QStringLiteral("خانواده من")}, parent)
{
    setObjectName(QStringLiteral("familyPage"));
    watch(currentCityProvider, [this](const AsyncValue<std::optional<City>> &value) {
        // Null while loading, after a failure without a value, or when there is no current city;
        // in these cases the card shows its dash.
        const City *city = value.hasValue() && value.value() ? &*value.value() : nullptr;
        _city = city ? std::optional(city->name()) : std::nullopt;
        // The card does not exist until the profile view has built it. _card is a QPointer, so it
        // also turns null when a card is destroyed.
        if (_card)
            _card->setCity(_city);
    });
    addSection(profileSection());
    addSection(linksSection());
    addSection(signOutSection());
    addBodyStretch();
}

void FamilyPage::push(const QString &location) { router().push(location); }

QWidget *FamilyPage::profileSection()
{
    auto *view = new AsyncView<std::optional<FamilyProfile>>(
        [this](const std::optional<FamilyProfile> &profile) {
            auto *card = new FamilyProfileCard(profile, [this] { push(routes::kFamilyEdit); });
            // A new card knows no city, so it is given the one already held; without this it would
            // show the dash until the city next changed.
            card->setCity(_city);
            // Later city changes must reach the newest card, so each build replaces the pointer.
            _card = card;
            return card;
        },
        [this] { container().invalidate(familyProfileProvider); });
    view->bind(container(), familyProfileProvider);
    return view;
}

QWidget *FamilyPage::linksSection()
{
    auto *section = new QWidget;
    QVBoxLayout *column = rows(section);
    auto *palette = navigationRow(QStringLiteral("palette"), QStringLiteral("ظاهر و تم برنامه"),
                                  [this] { push(routes::kTheme); });
    palette->setObjectName(QStringLiteral("themeRow"));
    column->addWidget(palette);
    for (const Shortcut &shortcut : shortcuts()) {
        const QString &location = shortcut.location;
        auto *row = navigationRow(QString::fromLatin1(shortcut.icon), QString::fromUtf8(shortcut.title),
                                  [this, location] { push(location); });
        // The location makes each row's object name distinct, so a single shortcut can be found by
        // name.
        row->setObjectName(QStringLiteral("shortcut:") + location);
        column->addWidget(row);
    }
    return section;
}

QWidget *FamilyPage::signOutSection()
{
    auto *section = new QWidget;
    QVBoxLayout *column = rows(section);
    column->addWidget(familyDivider());
    // The row gets an empty callback and no chevron, as it leads to no page of its own; the click
    // is connected separately below.
    auto *row = navigationRow(QStringLiteral("logout"), QStringLiteral("خروج از حساب"), {}, false);
    row->setObjectName(QStringLiteral("signOutRow"));
    // The redirect to /login replaces this page within the click.
    connect(row, &QAbstractButton::clicked, this, [this] {
        // The action is read at the time of the click and held in a QPointer, so nothing is
        // triggered when there is none.
        if (const QPointer<Action> signOut = container().read(signOutProvider))
            signOut->trigger();
    });
    column->addWidget(row);
    return section;
}

} // namespace nestara
