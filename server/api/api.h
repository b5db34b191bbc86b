#pragma once

#include "server/api/router.h"
#include "server/api/sign_in_throttle.h"
#include "server/domain/solver.h"
#include "server/storage/store.h"

#include <httplib.h>

namespace nestara::server {

// Every operation under /api/v1, installed on one HTTP server.
class Api {
public:
    Api(httplib::Server &server, Store &store, RequestLog &log, ConnectionWatchdog *watchdog,
        const SignInLimits &signInLimits);

private:
    Solver _solver;
    SignInThrottle _signInThrottle;
    Router _router;
};

} // namespace nestara::server
