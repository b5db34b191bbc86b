/*
 * Puts together the router's configuration: the start location, the sign-in redirect, the pages
 * outside the shell, the shell's branches with their frame, and two fallback pages. Pages and
 * frame are described by callbacks and route objects here and receive the container the caller
 * passes in. The order of the branches comes from shellBranches(), their pages from a map, and the
 * path ties the two together.
 */
#include "app/routes.h"

#include "app/core/page/page.h"
#include "app/core/router/app_router.h"
#include "app/core/router/message_page.h"
#include "app/core/widgets/adaptive_shell.h"
#include "app/features/auth/presentation/login_page.h"
#include "app/features/content/club/club_page.h"
#include "app/features/content/journey/journey_page.h"
#include "app/features/content/journey/journey_stage_page.h"
#include "app/features/content/learn/article_page.h"
#include "app/features/content/learn/learn_page.h"
#include "app/features/content/market/market_new_page.h"
#include "app/features/content/market/market_page.h"
#include "app/features/content/market/my_listings_page.h"
#include "app/features/content/stories/my_stories_page.h"
#include "app/features/content/stories/stories_page.h"
#include "app/features/content/stories/story_new_page.h"
#include "app/features/family/presentation/family_form_page.h"
#include "app/features/family/presentation/family_page.h"
#include "app/features/home/presentation/home_page.h"
#include "app/features/services/presentation/benefits_page.h"
#include "app/features/services/presentation/services_page.h"
#include "app/features/settings/presentation/theme_page.h"
#include "app/features/solver/presentation/calculator_page.h"
#include "app/features/solver/presentation/plan_page.h"
#include "app/features/solver/presentation/solver_page.h"

#include <map>

namespace nestara {

using platform::router::Location;
using platform::router::Route;
using platform::router::RouteMatch;

platform::router::RouterConfig appRouterConfig(platform::state::Container &container, std::function<bool()> signedIn)
{
    platform::router::RouterConfig config;
    config.initialLocation = routes::kHome;
    // Limits how many redirects may follow one another; the page for a redirect loop is set
    // further down.
    config.redirectLimit = 5;
    // The check is copied into the callback and called again for every redirect decision, so a
    // sign-in or sign-out counts from the next one on, without a new configuration.
    config.redirect = [signedIn](const Location &location) { return signInRedirect(signedIn(), location.path); };
    // These routes stand beside the shell and not in one of its branches. Onboarding and family
    // editing are two paths to the same page class, so a change to that form affects both.
    config.routes = {
        pageRoute<LoginPage>(routes::kLogin, container),
        pageRoute<FamilyFormPage>(routes::kOnboarding, container),
        pageRoute<PlanPage>(routes::kPlan, container),
        pageRoute<FamilyFormPage>(routes::kFamilyEdit, container),
        pageRoute<CalculatorPage>(routes::kCalculator, container),
        pageRoute<ThemePage>(routes::kTheme, container),
        pageRoute<BenefitsPage>(routes::kBenefits, container),
        pageRoute<JourneyPage>(routes::kJourney, container),
        pageRoute<JourneyStagePage>(routes::kJourneyStage, container),
        pageRoute<LearnPage>(routes::kLearn, container),
        pageRoute<ArticlePage>(routes::kArticle, container),
        pageRoute<StoriesPage>(routes::kStories, container),
        pageRoute<StoryNewPage>(routes::kStoryNew, container),
        pageRoute<MyStoriesPage>(routes::kMyStories, container),
        pageRoute<MarketPage>(routes::kMarket, container),
        pageRoute<MarketNewPage>(routes::kMarketNew, container),
        pageRoute<MyListingsPage>(routes::kMyListings, container),
    };

    // The page of each shell branch, by its root path.
    const std::map<QString, Route> branchPages = {
        {routes::kHome, pageRoute<HomePage>(routes::kHome, container)},
        {routes::kSolver, pageRoute<SolverPage>(routes::kSolver, container)},
        {routes::kServices, pageRoute<ServicesPage>(routes::kServices, container)},
        {routes::kClub, pageRoute<ClubPage>(routes::kClub, container)},
        {routes::kFamily, pageRoute<FamilyPage>(routes::kFamily, container)},
    };
    platform::router::ShellRoute shell;
    // The map sorts by path, so the loop follows the branch list to keep its order. at() throws
    // std::out_of_range for a path without an entry: a new branch needs a row in the map as well,
    // while a row without a branch is simply not used.
    for (const ShellBranch &branch : shellBranches())
        shell.branches.push_back(branchPages.at(branch.path));
    // Runs after this function has returned and holds the container by reference, so the container
    // has to outlive the router that uses this configuration. The frame is created under the
    // parent passed in, which then owns it.
    shell.buildFrame = [&container](platform::router::NavigationShell &navigation, QWidget *parent) -> QWidget * {
        return new AdaptiveShell(container, navigation, parent);
    };
    // Moved in only now that the branches and the frame callback are set; the local shell must not
    // be used after this.
    config.shell = std::move(shell);

    // The location is ignored, so every unknown path gets the same message. Neither fallback page
    // needs the container.
    config.notFoundPage = [](const Location &, QWidget *parent) -> QWidget * {
        return new MessagePage(QStringLiteral("صفحه پیدا نشد"), QStringLiteral("نشانی این صفحه در برنامه وجود ندارد."), parent);
    };
    // Like the page above, this one drops its first argument and shows a fixed text without the
    // path that looped.
    config.redirectLoopPage = [](const QString &, QWidget *parent) -> QWidget * {
        return new MessagePage(QStringLiteral("خطای مسیر"), QStringLiteral("مسیریابی این صفحه به چرخه افتاد."), parent);
    };
    return config;
}

} // namespace nestara
