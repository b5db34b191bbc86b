#pragma once

// The review console: a web site of its own listener, for reviewers only. Signed in by name and
// password (throttled like the families' sign-in), a session in an HttpOnly, SameSite=Strict
// cookie (Secure under TLS) that ends after idle time, a token tied to the session on every form,
// and on every reply a strict Content-Security-Policy, no framing, no sniffing and no caching.

#include "server/api/request_log.h"
#include "server/api/sign_in_throttle.h"
#include "server/http/service.h"
#include "server/storage/store.h"

#include <map>
#include <optional>
#include <string>

namespace nestara::server {

struct ConsoleSettings {
    bool tls = false; // the session cookie is then Secure
    ReviewerSessionLimits sessions;
    SignInLimits signIn;
};

class ConsoleService : public HttpService {
public:
    ConsoleService(Store &store, RequestLog &log, ConsoleSettings settings);

    std::optional<HttpResponse> screen(const HttpRequest &head) const override;
    std::optional<HttpResponse> answerAtOnce(const HttpRequest &) override { return std::nullopt; }
    HttpResponse answer(const HttpRequest &request) override;
    HttpResponse refusal(int status) const override;
    void answered(const HttpRequest &request, int status, std::chrono::microseconds duration) override;

private:
    struct Session {
        std::string reviewer;
        std::string token;
    };
    using Form = std::map<std::string, std::string, std::less<>>;

    HttpResponse route(const HttpRequest &request);
    std::optional<Session> session(const HttpRequest &request) const;
    HttpResponse signInForm(const HttpRequest &request, const std::optional<std::string> &error, int status);
    HttpResponse signIn(const HttpRequest &request, const Form &form);
    HttpResponse signOut(const Session &session);
    HttpResponse page(const HttpRequest &request, const Session &session);
    HttpResponse decide(const Session &session, const Form &form);

    Store &_store;
    RequestLog &_log;
    const ConsoleSettings _settings;
    SignInThrottle _throttle;
};

} // namespace nestara::server
