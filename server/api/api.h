#pragma once

#include "server/api/request_log.h"
#include "server/api/router.h"
#include "server/api/sign_in_throttle.h"
#include "server/domain/member_numbers.h"
#include "server/domain/solver.h"
#include "server/http/service.h"
#include "server/sign_in/sign_in_codes.h"
#include "server/storage/store.h"

namespace nestara::server {

// Every operation under /api/v1, and the service's answer to the HTTP layer.
class Api : public HttpService {
public:
    // Without `codes`, a phone number alone signs in.
    Api(Store &store, RequestLog &log, const SignInLimits &signInLimits, const SignInCodes *codes = nullptr);

    std::optional<HttpResponse> screen(const HttpRequest &head) const override;
    std::optional<HttpResponse> answerAtOnce(const HttpRequest &request) override;
    HttpResponse answer(const HttpRequest &request) override;
    HttpResponse refusal(int status) const override;
    void answered(const HttpRequest &request, int status, std::chrono::microseconds duration) override;

private:
    RequestLog &_log;
    Solver _solver;
    MemberNumbers _members;
    SignInThrottle _signInThrottle;
    Router _router;
};

} // namespace nestara::server
