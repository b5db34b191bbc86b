/*
 * Signs users in by mobile number, in one of two ways fixed when the routes are registered.
 * Without codes, /auth/login returns an access token at once. With codes, it only sends a code,
 * and /auth/verify exchanges number and code for the token. Both ways pass the same throttle,
 * counted by number and client address, before a code is sent or checked or an account is touched,
 * and both end in signedIn.
 */
#include "server/api/handlers/routes.h"

#include "server/api/api_error.h"
#include "server/api/client_address.h"
#include "server/api/tokens.h"
#include "server/domain/persian_text.h"
#include "server/sign_in/one_time_code.h"

#include <regex>

namespace nestara::server {

namespace {

// The whole text must match: 09 and nine more ASCII digits, eleven in total. A number written with
// a country code or spaces does not pass.
bool isMobileNumber(const std::string &phone)
{
    static const std::regex kPattern("09[0-9]{9}");
    return std::regex_match(phone, kPattern);
}

std::string mobileNumber(const JsonBody &body)
{
    std::string phone = body.text({"phone", "شماره موبایل"}, 32);
    if (!isMobileNumber(phone))
        throw ApiError(422, messages::kInvalidPhone);
    return phone;
}

// The address sign-ins are counted against.
std::string signInAddress(const Call &call, const SignInLimits &limits)
{
    return countedClientAddress(call.request(), limits.behindLocalProxy);
}

// Tells the client how long to wait, in whole seconds, through the Retry-After header.
Reply waitReply(std::chrono::seconds wait, const char *detail)
{
    return Reply{429, Json{{"detail", detail}}, {{"Retry-After", std::to_string(wait.count())}}};
}

// The first sign-in of a number creates its account.
Reply signedIn(Store &store, const std::string &phone)
{
    // The token itself goes only into the reply; the store is given its hash.
    const std::string token = newAccessToken();
    const SignInResult result = store.signIn(phone, hashToken(token), newVerifyCode());
    return Reply{200, Json{{"access_token", token}, {"token_type", "bearer"}, {"is_new_user", result.isNewUser}}};
}

Reply wrongCode(std::int64_t attemptsLeft)
{
    // With 2 attempts left, the text names the number in Persian digits. At 0 it says instead that
    // the code is dead, while attempts_left stays a plain number for the client.
    const std::string detail =
        attemptsLeft > 0
            ? messages::kWrongCode + toPersianDigits(std::to_string(attemptsLeft)) + messages::kWrongCodeTriesLeft
            : std::string(messages::kDeadCode);
    return Reply{401, Json{{"detail", detail}, {"attempts_left", attemptsLeft}}};
}

void addPhoneOnlySignIn(Router &router, Store &store, SignInThrottle &throttle)
{
    router.add(Method::Post, "/auth/login", Access::Public, [&store, &throttle](const Call &call) {
        const std::string phone = mobileNumber(call.body());
        // A returned wait means the attempt is refused, and the handler must stop before signedIn
        // can create an account.
        if (const auto wait = throttle.admit(phone, signInAddress(call, throttle.limits())))
            return waitReply(*wait, messages::kTooManySignIns);
        return signedIn(store, phone);
    });
}

void addCodeSignIn(Router &router, Store &store, SignInThrottle &throttle, const SignInCodes &codes)
{
    // Neither the account nor its absence shows: every number is answered alike, without a lookup.
    router.add(Method::Post, "/auth/login", Access::Public, [&throttle, &codes](const Call &call) {
        const std::string phone = mobileNumber(call.body());
        const std::string address = signInAddress(call, throttle.limits());
        if (const auto wait = throttle.admit(phone, address))
            return waitReply(*wait, messages::kTooManySignIns);
        try {
            // A second limit after the throttle: the code sender may itself ask for a wait. A
            // failed delivery arrives as CodeNotSent and is answered 503.
            if (const auto wait = codes.send(phone, address))
                return waitReply(*wait, messages::kCodeTooSoon);
        } catch (const CodeNotSent &) {
            return Reply{503, Json{{"detail", messages::kCodeNotSent}}};
        }
        // 202 and no token: the sign-in is completed by /auth/verify. The length and times come
        // from the rules in force, so the client need not hold its own copy.
        return Reply{202, Json{{"code_sent", true},
                               {"code_length", kCodeLength},
                               {"expires_in", codes.rules().lifetime.count()},
                               {"resend_after", codes.rules().resendInterval.count()}}};
    });

    router.add(Method::Post, "/auth/verify", Access::Public, [&store, &throttle, &codes](const Call &call) {
        const JsonBody body = call.body();
        const std::string phone = mobileNumber(body);
        const std::string code = body.text({"code", "کد"}, 32);
        // Verifying passes through the throttle too, so guesses are held back before the code is
        // even compared.
        if (const auto wait = throttle.admit(phone, signInAddress(call, throttle.limits())))
            return waitReply(*wait, messages::kTooManyCodeFailures);
        const CodeCheck check = codes.check(phone, code);
        switch (check.verdict) {
        case CodeVerdict::Accepted:
            return signedIn(store, phone);
        case CodeVerdict::Wrong:
            return wrongCode(check.attemptsLeft);
        case CodeVerdict::NoValidCode:
            return Reply{401, Json{{"detail", messages::kNoValidCode}}};
        case CodeVerdict::TooManyFailures:
            return waitReply(check.retryAfter, messages::kTooManyCodeFailures);
        }
        // Each verdict above returns, so this is reached only by a value the switch does not
        // handle. It stops a new verdict from running off the end of the handler.
        throw std::logic_error("unknown code verdict");
    });
}

} // namespace

// The handlers keep a reference to the object behind the pointer, so it must outlive the router's
// use of them. Just one of the two functions runs, as both register /auth/login.
void addSignInRoutes(Router &router, Store &store, SignInThrottle &throttle, const SignInCodes *codes)
{
    // Without codes there is no /auth/verify at all: it is answered 404 like any unknown path.
    if (codes)
        addCodeSignIn(router, store, throttle, *codes);
    else
        addPhoneOnlySignIn(router, store, throttle);
}

} // namespace nestara::server
