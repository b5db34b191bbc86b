#include "server/api/api.h"

#include "server/api/handlers/routes.h"

namespace nestara::server {

Api::Api(httplib::Server &server, Store &store, RequestLog &log, ConnectionWatchdog *watchdog,
         const SignInLimits &signInLimits)
    : _solver(store), _signInThrottle(signInLimits), _router(server, store, log, watchdog)
{
    // For a load balancer: no sign-in and no data, only whether this instance can reach its database.
    server.Get("/healthz", [&store](const httplib::Request &, httplib::Response &response) {
        const bool healthy = store.healthy();
        sendJson(response, healthy ? 200 : 503, Json{{"status", healthy ? "ok" : "unavailable"}});
    });
    addAccountRoutes(_router, store, _signInThrottle);
    addSolverRoutes(_router, store, _solver);
    addDirectoryRoutes(_router, store);
    addCommunityRoutes(_router, store);
}

} // namespace nestara::server
