#include "server/api/api.h"

#include "server/api/conditional_get.h"
#include "server/api/handlers/routes.h"
#include "server/api/http_policy.h"
#include "server/api/tokens.h"

namespace nestara::server {

Api::Api(Store &store, RequestLog &log, const SignInLimits &signInLimits, const SignInCodes *codes)
    : _log(log), _solver(store),
      // One key for every instance on the database, made by the first to start.
      _members(store.sharedSecret("club member numbers", newAccessToken())), _signInThrottle(store, signInLimits),
      _router(store, log)
{
    // For a load balancer: no sign-in and no data, only whether this instance can reach its database.
    _router.addUnprefixed(Method::Get, "/healthz", Access::Public, [&store](const Call &) {
        if (store.healthy())
            return Reply{200, Json{{"status", "ok"}}};
        return Reply{503, Json{{"status", "unavailable"}}, {{"Retry-After", std::to_string(kRetryAfterOutage.count())}}};
    });
    addSignInRoutes(_router, store, _signInThrottle, codes);
    addAccountRoutes(_router, store);
    addSolverRoutes(_router, store, _solver);
    addDirectoryRoutes(_router, store);
    addHsdsRoutes(_router, store);
    addCommunityRoutes(_router, store, _members);
    addModerationRoutes(_router, store);
}

std::optional<HttpResponse> Api::screen(const HttpRequest &head) const
{
    return screenRequest(head);
}

std::optional<HttpResponse> Api::answerAtOnce(const HttpRequest &request)
{
    auto response = _router.routeAtOnce(request);
    if (!response)
        return std::nullopt;
    return withConditionalGet(request, std::move(*response));
}

HttpResponse Api::answer(const HttpRequest &request)
{
    // Validators for every route in one place, from the bytes the route produced.
    return withConditionalGet(request, _router.route(request));
}

HttpResponse Api::refusal(int status) const
{
    return protocolRefusal(status);
}

void Api::answered(const HttpRequest &request, int status, std::chrono::microseconds duration)
{
    _log.access(request, status, duration);
}

} // namespace nestara::server
