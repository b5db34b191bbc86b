#pragma once

#include "platform/router/router.h"
#include "platform/state/container.h"

#include <memory>
#include <vector>

namespace nestara {

namespace routes {
inline const QString kLogin = QStringLiteral("/login");
inline const QString kOnboarding = QStringLiteral("/onboarding");
inline const QString kHome = QStringLiteral("/home");
inline const QString kSolver = QStringLiteral("/solver");
inline const QString kServices = QStringLiteral("/services");
inline const QString kClub = QStringLiteral("/club");
inline const QString kFamily = QStringLiteral("/family");
inline const QString kPlan = QStringLiteral("/solver/plan");
inline const QString kFamilyEdit = QStringLiteral("/family/edit");
inline const QString kCalculator = QStringLiteral("/calculator");
inline const QString kTheme = QStringLiteral("/theme");
inline const QString kBenefits = QStringLiteral("/benefits");
inline const QString kJourney = QStringLiteral("/journey");
inline const QString kJourneyStage = QStringLiteral("/journey/:key");
inline const QString kLearn = QStringLiteral("/learn");
inline const QString kArticle = QStringLiteral("/article");
inline const QString kStories = QStringLiteral("/stories");
inline const QString kStoryNew = QStringLiteral("/stories/new");
inline const QString kMyStories = QStringLiteral("/stories/mine");
inline const QString kMarket = QStringLiteral("/market");
inline const QString kMarketNew = QStringLiteral("/market/new");
inline const QString kMyListings = QStringLiteral("/market/mine");
// Not a page: the service names the services screen shown as a map so in a plan's targets.
inline const QString kMapTarget = QStringLiteral("/map");
} // namespace routes

// Route arguments read the same way by every caller: /benefits turns its eligible-only filter on
// exactly when "eligible" is "1"; /learn opens "marriage" without a "section".
bool eligibleOnlyFrom(const platform::router::RouteMatch &match);
QString learnSectionFrom(const platform::router::RouteMatch &match);
// The location of a journey stage's page: the key is one path segment, encoded as such.
QString journeyStageLocation(const QString &key);
// The solver with one barrier chosen, the learn screen opened at a section, and the services
// screen on one category.
QString solverLocation(const QString &barrierKey);
QString learnLocation(const QString &section);
QString servicesLocation(const QString &category);
// The benefits, with the eligible-only filter on or off.
QString benefitsLocation(bool eligibleOnly);

// Where a navigation ends given the signed-in state: signed out, only /login and /theme;
// signed in, /login leads home.
std::optional<QString> signInRedirect(bool signedIn, const QString &path);

// A destination of the shell: its root path and how the rail and the bar show it.
struct ShellBranch {
    QString path;
    QString label;
    QString icon;
    QString selectedIcon;
};

// The shell's five branches in destination order: one table for the router and the shell.
const std::vector<ShellBranch> &shellBranches();

// The one router: the route table, the shell's five branches and the sign-in redirect, refreshed
// whenever the signed-in state changes. Defined by the application's composition root
// (app/composition.cpp), which knows every screen.
extern const platform::state::Provider<std::shared_ptr<platform::router::Router>> routerProvider;

} // namespace nestara
