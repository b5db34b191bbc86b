/*
 * Holds the shell's destination table, the readers and builders of route arguments, and the rule
 * that decides where the sign-in state sends a navigation. The builders and the readers share
 * query names, so "eligible" and "section" must change in both together. Keys and categories are
 * percent-encoded before they join a path or a query.
 */
#include "app/core/router/app_router.h"

#include <QUrl>

namespace nestara {

using platform::router::RouteMatch;

const std::vector<ShellBranch> &shellBranches()
{
    // Built on the first call and shared by every later one, so the returned reference stays
    // valid.
    static const std::vector<ShellBranch> table = {
        {routes::kHome, QStringLiteral("خانه"), QStringLiteral("home"), QStringLiteral("home")},
        {routes::kSolver, QStringLiteral("حل مسئله"), QStringLiteral("extension"), QStringLiteral("extension")},
        {routes::kServices, QStringLiteral("خدمات"), QStringLiteral("map"), QStringLiteral("map")},
        {routes::kClub, QStringLiteral("مزایا"), QStringLiteral("card_giftcard"), QStringLiteral("card_giftcard")},
        {routes::kFamily, QStringLiteral("خانواده"), QStringLiteral("family_restroom"), QStringLiteral("family_restroom")},
    };
    return table;
}

bool eligibleOnlyFrom(const RouteMatch &match) { return match.queryValue(QStringLiteral("eligible")) == QStringLiteral("1"); }

QString learnSectionFrom(const RouteMatch &match)
{
    return match.queryValue(QStringLiteral("section")).value_or(QStringLiteral("marriage"));
}

QString journeyStageLocation(const QString &key)
{
    // A slash in the key is encoded too: "a/b" gives /journey/a%2Fb, still one segment for the
    // /journey/:key pattern.
    return routes::kJourney + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(key));
}

QString solverLocation(const QString &barrierKey)
{
    // Encoding keeps a key such as "a&b" whole, as ?barrier=a%26b, instead of starting a second
    // parameter.
    return routes::kSolver + QStringLiteral("?barrier=") + QString::fromLatin1(QUrl::toPercentEncoding(barrierKey));
}

QString learnLocation(const QString &section)
{
    return routes::kLearn + QStringLiteral("?section=") + QString::fromLatin1(QUrl::toPercentEncoding(section));
}

QString servicesLocation(const QString &category)
{
    return routes::kServices + QStringLiteral("?category=") + QString::fromLatin1(QUrl::toPercentEncoding(category));
}

QString benefitsLocation(bool eligibleOnly)
{
    return eligibleOnly ? routes::kBenefits + QStringLiteral("?eligible=1") : routes::kBenefits;
}

// No value means the navigation stands. Signed out, /club gives /login; signed in, /login gives
// /home and /club stands. The path is compared whole, so a query left on it would stop it
// matching.
std::optional<QString> signInRedirect(bool signedIn, const QString &path)
{
    if (signedIn)
        return path == routes::kLogin ? std::optional(routes::kHome) : std::nullopt;
    // /login must pass here, or the redirect to it would be redirected again without end.
    if (path == routes::kLogin || path == routes::kTheme)
        return std::nullopt;
    return routes::kLogin;
}

} // namespace nestara
