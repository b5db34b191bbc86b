#include "app/features/family/presentation/family_page.h"

#include "app/core/network/error_message.h"
#include "app/core/router/app_router.h"
#include "app/features/auth/data/auth_controller.h"
#include "app/features/family/data/family_repository.h"
#include "app/features/family/presentation/family_cards.h"
#include "app/shared/widgets/async_view.h"

#include "platform/widgets/list_tile.h"
#include "platform/widgets/snack_bar.h"
#include "platform/widgets/theme_scope.h"

#include <QVBoxLayout>

namespace nestara {

using platform::state::AsyncValue;
using platform::widgets::ThemeScope;

namespace {

struct Shortcut {
    const char *title; // UTF-8
    const char *icon;
    const char *location;
};

constexpr Shortcut kShortcuts[] = {
    {"مسیر خانواده", "route", "/journey"},
    {"محاسبه‌گر هزینه", "calculate", "/calculator"},
    {"حمایت‌ها و تسهیلات من", "volunteer_activism", "/benefits?eligible=1"},
    {"آموزش ازدواج و ارتباط", "favorite_border", "/learn?section=marriage"},
    {"ویژه پدرها", "man", "/learn?section=fathers"},
    {"حقوق شغلی و اقتصاد خانواده", "work", "/learn?section=finance"},
    {"یک خانواده، یک تجربه", "forum", "/stories"},
    {"بازارچه خانواده", "storefront", "/market"},
};

// A column of rows without margins of its own.
QVBoxLayout *rows(QWidget *section)
{
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

} // namespace

FamilyPage::FamilyPage(platform::state::Container &container, QWidget *parent) : QWidget(parent), _container(container)
{
    setObjectName(QStringLiteral("familyPage"));
    QVBoxLayout *body = familyPageFrame(this, container, QStringLiteral("خانواده من"), false);
    container.listen(currentCityProvider, this, [this](const AsyncValue<std::optional<City>> &value) {
        const City *city = value.hasValue() && value.value() ? &*value.value() : nullptr;
        _city = city ? std::optional(city->name()) : std::nullopt;
        if (_card)
            _card->setCity(_city);
    });
    body->addWidget(profileSection());
    body->addWidget(linksSection());
    body->addWidget(signOutSection());
    body->addStretch(1);
}

void FamilyPage::push(const QString &location) { _container.read(routerProvider)->push(location); }

QWidget *FamilyPage::profileSection()
{
    auto *view = new AsyncView<std::optional<FamilyProfile>>(
        [this](const std::optional<FamilyProfile> &profile) {
            auto *card = new FamilyProfileCard(profile, [this] { push(routes::kFamilyEdit); });
            card->setCity(_city);
            _card = card;
            return card;
        },
        [this] { _container.invalidate(familyProfileProvider); });
    view->bind(_container, familyProfileProvider);
    return view;
}

QWidget *FamilyPage::linksSection()
{
    auto *section = new QWidget;
    QVBoxLayout *column = rows(section);
    column->addSpacing(ThemeScope::of(this).spacing.s);
    auto *palette = navigationRow(QStringLiteral("palette"), QStringLiteral("ظاهر و تم برنامه"),
                                  [this] { push(routes::kTheme); });
    palette->setObjectName(QStringLiteral("themeRow"));
    column->addWidget(palette);
    for (const Shortcut &shortcut : kShortcuts) {
        const QString location = QString::fromLatin1(shortcut.location);
        auto *row = navigationRow(QString::fromLatin1(shortcut.icon), QString::fromUtf8(shortcut.title),
                                  [this, location] { push(location); });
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
    auto *row = navigationRow(QStringLiteral("logout"), QStringLiteral("خروج از حساب"), [this] { signOut(); }, false);
    row->setObjectName(QStringLiteral("signOutRow"));
    column->addWidget(row);
    return section;
}

QCoro::Task<> FamilyPage::signOut()
{
    if (_signingOut)
        co_return;
    _signingOut = true;
    const QPointer<FamilyPage> self(this);
    std::exception_ptr failure;
    try {
        // The redirect to /login replaces this page once the state turns false.
        auto signingOut = _container.act(authControllerProvider, [](AuthController &auth) { return auth.logout(); });
        co_await std::move(signingOut);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    _signingOut = false;
    if (failure)
        platform::widgets::SnackBarHost::of(this)->show(errorMessage(failure));
}

} // namespace nestara
