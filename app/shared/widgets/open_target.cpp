/*
 * Chooses between switching branch and pushing by the path alone, so a query on a branch's path
 * does not turn the switch into a push.
 */
#include "app/shared/widgets/open_target.h"

#include "app/core/router/app_router.h"

#include "platform/router/router.h"

#include <QUrl>

namespace nestara {

bool openTarget(platform::router::Router &router, const QString &target)
{
    const QUrl url(target, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString path = url.path();
    if (path == routes::kMapTarget) {
        // A target of /map?a=1 becomes the services path followed by ?a=1; the query stays
        // percent-encoded because it goes back into a location string.
        router.go(url.hasQuery() ? routes::kServices + u'?' + url.query(QUrl::FullyEncoded) : routes::kServices);
        return true;
    }
    for (const QString &branch : {routes::kHome, routes::kSolver, routes::kServices, routes::kClub, routes::kFamily}) {
        if (path == branch) {
            router.go(target);
            return true;
        }
    }
    router.push(target);
    return true;
}

} // namespace nestara
