#include "app/routes.h"

#include "app/core/page/page.h"
#include "app/core/router/app_router.h"
#include "app/core/router/placeholder_page.h"
#include "app/core/widgets/adaptive_shell.h"
#include "app/features/auth/presentation/login_page.h"
#include "app/features/family/presentation/family_form_page.h"
#include "app/features/family/presentation/family_page.h"
#include "app/features/settings/presentation/theme_page.h"

#include <map>

namespace nestara {

using platform::router::Location;
using platform::router::Route;
using platform::router::RouteMatch;

namespace {

// A screen still being built: say so plainly rather than show an empty window.
Route comingSoon(const QString &pattern, const QString &title)
{
    return {pattern, [title](const RouteMatch &, QWidget *parent) -> QWidget * {
                return new PlaceholderPage(title, QStringLiteral("این بخش به‌زودی آماده می‌شود."), parent);
            }};
}

} // namespace

platform::router::RouterConfig appRouterConfig(platform::state::Container &container, std::function<bool()> signedIn)
{
    platform::router::RouterConfig config;
    config.initialLocation = routes::kHome;
    config.redirectLimit = 5;
    config.redirect = [signedIn](const Location &location) { return signInRedirect(signedIn(), location.path); };
    config.routes = {
        pageRoute<LoginPage>(routes::kLogin, container),
        pageRoute<FamilyFormPage>(routes::kOnboarding, container),
        comingSoon(routes::kPlan, QStringLiteral("برنامه")),
        pageRoute<FamilyFormPage>(routes::kFamilyEdit, container),
        comingSoon(routes::kCalculator, QStringLiteral("ماشین‌حساب حمایت")),
        pageRoute<ThemePage>(routes::kTheme, container),
        comingSoon(routes::kBenefits, QStringLiteral("مزایا و حمایت‌ها")),
        comingSoon(routes::kJourney, QStringLiteral("سفر خانواده")),
        comingSoon(routes::kJourneyStage, QStringLiteral("مرحلهٔ سفر")),
        comingSoon(routes::kLearn, QStringLiteral("یادگیری")),
        comingSoon(routes::kArticle, QStringLiteral("مقاله")),
        comingSoon(routes::kStories, QStringLiteral("داستان‌ها")),
        comingSoon(routes::kStoryNew, QStringLiteral("داستان تازه")),
        comingSoon(routes::kMarket, QStringLiteral("بازارچه")),
        comingSoon(routes::kMarketNew, QStringLiteral("آگهی تازه")),
    };

    // The page of each shell branch, by its root path.
    const std::map<QString, Route> branchPages = {
        {routes::kHome, comingSoon(routes::kHome, QStringLiteral("خانه"))},
        {routes::kSolver, comingSoon(routes::kSolver, QStringLiteral("حل مسئله"))},
        {routes::kServices, comingSoon(routes::kServices, QStringLiteral("خدمات"))},
        {routes::kClub, comingSoon(routes::kClub, QStringLiteral("مزایا"))},
        {routes::kFamily, pageRoute<FamilyPage>(routes::kFamily, container)},
    };
    platform::router::ShellRoute shell;
    for (const ShellBranch &branch : shellBranches())
        shell.branches.push_back(branchPages.at(branch.path));
    shell.buildFrame = [&container](platform::router::NavigationShell &navigation, QWidget *parent) -> QWidget * {
        return new AdaptiveShell(container, navigation, parent);
    };
    config.shell = std::move(shell);

    config.notFoundPage = [](const Location &, QWidget *parent) -> QWidget * {
        return new PlaceholderPage(QStringLiteral("صفحه پیدا نشد"), QStringLiteral("نشانی این صفحه در برنامه وجود ندارد."), parent);
    };
    config.redirectLoopPage = [](const QString &, QWidget *parent) -> QWidget * {
        return new PlaceholderPage(QStringLiteral("خطای مسیر"), QStringLiteral("مسیریابی این صفحه به چرخه افتاد."), parent);
    };
    return config;
}

} // namespace nestara
