#include "app/core/router/app_router.h"

#include "app/core/router/placeholder_page.h"
#include "app/core/widgets/adaptive_shell.h"
#include "app/features/auth/data/auth_controller.h"
#include "app/features/auth/presentation/login_page.h"
#include "app/features/family/presentation/family_form_page.h"
#include "app/features/family/presentation/family_page.h"
#include "app/features/settings/presentation/theme_page.h"

namespace nestara {

using platform::router::Location;
using platform::router::Route;
using platform::router::RouteMatch;
using platform::router::Router;
using platform::router::RouterConfig;

namespace {

// A screen still being built: say so plainly rather than show an empty window.
Route comingSoon(const QString &pattern, const QString &title)
{
    return {pattern, [title](const RouteMatch &, QWidget *parent) -> QWidget * {
                return new PlaceholderPage(title, QStringLiteral("این بخش به‌زودی آماده می‌شود."), parent);
            }};
}

RouterConfig buildConfig(platform::state::Container &container, std::shared_ptr<bool> signedIn)
{
    RouterConfig config;
    config.initialLocation = routes::kHome;
    config.redirectLimit = 5;
    config.redirect = [signedIn](const Location &location) { return signInRedirect(*signedIn, location.path); };
    config.routes = {
        {routes::kLogin, [&container](const RouteMatch &, QWidget *parent) -> QWidget * { return new LoginPage(container, parent); }},
        {routes::kOnboarding, [&container](const RouteMatch &, QWidget *parent) -> QWidget * { return new FamilyFormPage(container, true, parent); }},
        comingSoon(routes::kPlan, QStringLiteral("برنامه")),
        {routes::kFamilyEdit, [&container](const RouteMatch &, QWidget *parent) -> QWidget * { return new FamilyFormPage(container, false, parent); }},
        comingSoon(routes::kCalculator, QStringLiteral("ماشین‌حساب حمایت")),
        {routes::kTheme, [&container](const RouteMatch &, QWidget *parent) -> QWidget * { return new ThemePage(container, parent); }},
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
    config.shell = platform::router::ShellRoute{
        {
            comingSoon(routes::kHome, QStringLiteral("خانه")),
            comingSoon(routes::kSolver, QStringLiteral("حل مسئله")),
            comingSoon(routes::kServices, QStringLiteral("خدمات")),
            comingSoon(routes::kClub, QStringLiteral("مزایا")),
            {routes::kFamily, [&container](const RouteMatch &, QWidget *parent) -> QWidget * { return new FamilyPage(container, parent); }},
        },
        [&container](platform::router::NavigationShell &shell, QWidget *parent) -> QWidget * {
            return new AdaptiveShell(container, shell, parent);
        }};
    config.notFoundPage = [](const Location &, QWidget *parent) -> QWidget * {
        return new PlaceholderPage(QStringLiteral("صفحه پیدا نشد"), QStringLiteral("نشانی این صفحه در برنامه وجود ندارد."), parent);
    };
    config.redirectLoopPage = [](const QString &, QWidget *parent) -> QWidget * {
        return new PlaceholderPage(QStringLiteral("خطای مسیر"), QStringLiteral("مسیریابی این صفحه به چرخه افتاد."), parent);
    };
    return config;
}

} // namespace

bool eligibleOnlyFrom(const RouteMatch &match) { return match.queryValue(QStringLiteral("eligible")) == QStringLiteral("1"); }

QString learnSectionFrom(const RouteMatch &match)
{
    return match.queryValue(QStringLiteral("section")).value_or(QStringLiteral("marriage"));
}

std::optional<QString> signInRedirect(bool signedIn, const QString &path)
{
    if (signedIn)
        return path == routes::kLogin ? std::optional(routes::kHome) : std::nullopt;
    if (path == routes::kLogin || path == routes::kTheme)
        return std::nullopt;
    return routes::kLogin;
}

const platform::state::Provider<std::shared_ptr<Router>> routerProvider{
    "router", [](platform::state::Ref &ref) {
        auto &container = ref.container();
        // The refresh signal: read once, then copied from every change of the signed-in state.
        auto signedIn = std::make_shared<bool>(ref.read(authControllerProvider));
        auto router = std::make_shared<Router>(buildConfig(container, signedIn));
        Router *raw = router.get();
        container.listen(authControllerProvider, raw, [raw, signedIn](bool value) {
            if (*signedIn == value)
                return;
            *signedIn = value;
            raw->refresh();
        });
        return router;
    }};

} // namespace nestara
