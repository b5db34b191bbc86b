/*
 * Answers the review console's requests: serves its assets, signs reviewers in and out, shows the
 * pages and passes decisions to the store. A request goes through answer() to route(), which
 * settles path and method first and, for whatever lies past sign-in, session and form token before
 * a handler runs; secured() then adds the protective headers. The cookie holds the session's
 * secret, the store is asked by its hash, and the form token is derived from the same secret. A
 * decision ends in a redirect whose notice key page() turns into a sentence.
 */
#include "server/console/console_service.h"

#include "server/api/api_error.h"
#include "server/api/http_policy.h"
#include "server/api/request_reader.h"
#include "server/api/tokens.h"
#include "server/console/console_assets.h"
#include "server/console/console_labels.h"
#include "server/console/console_pages.h"
#include "server/console/password_hash.h"
#include "server/console/reviewer_command.h"

#include <openssl/crypto.h>

#include <charconv>

namespace nestara::server {

namespace {

using namespace console;

constexpr const char *kSessionCookie = "console_session";
// Before sign-in: what the sign-in form's token is tied to.
constexpr const char *kSignInCookie = "console_sign_in";
// tokenCookie() ignores longer values, so the tokens newAccessToken() makes must fit in 128
// lower-case hex digits.
constexpr std::size_t kMaxCookieValue = 128;
constexpr std::size_t kLogEntriesShown = 200;
constexpr const char *kNotForm = "بدنه درخواست باید فرم باشد (application/x-www-form-urlencoded).";
// Used for an unknown name and a wrong password alike, so the reply does not tell which names
// exist.
constexpr const char *kWrongSignIn = "نام یا رمز عبور درست نیست.";
constexpr const char *kStaleForm = "این فرم کهنه شده است. صفحه را دوباره باز کنید و دوباره تلاش کنید.";

// Sentences a redirect names by key after a decision (the URL carries the key, never the text).
const std::pair<std::string_view, std::pair<const char *, bool>> kNotices[] = {
    {"done", {"تصمیم ثبت شد.", false}},
    {"decided", {"این مورد پیش‌تر بررسی شده است؛ تصمیم شما ثبت نشد.", true}},
    {"not_allowed", {"این تصمیم در وضعیت کنونی این مورد ممکن نیست.", true}},
    {"gone", {"این مورد دیگر وجود ندارد.", true}},
    {"reason", {"دلیلی از فهرست انتخاب کنید یا بنویسید: یک خط، حداکثر ۳۰۰ نویسه.", true}},
};

// Read in three places: route() takes these paths as known, page() finds the section by them, and
// decide() accepts one of them, less its first character, as the page to return to. Each path must
// therefore begin with a slash, and a new section also needs its case in page()'s switch.
const std::pair<std::string_view, Section> kPages[] = {
    {"/stories", Section::Stories}, {"/reports", Section::Reports}, {"/listings", Section::Listings}, {"/log", Section::Log}};

// Every reply of the console, whatever it is: nothing runs but what the page is, nothing frames
// it, nothing keeps it.
HttpResponse secured(HttpResponse response)
{
    // default-src 'none' also refuses scripts, which have no directive of their own here.
    // form-action, frame-ancestors and base-uri do not fall back on default-src, so each has to be
    // spelled out.
    response.headers.emplace_back("Content-Security-Policy",
                                  "default-src 'none'; style-src 'self'; font-src 'self'; img-src 'self'; "
                                  "form-action 'self'; frame-ancestors 'none'; base-uri 'none'");
    // Says the same as frame-ancestors, for browsers that do not know that directive.
    response.headers.emplace_back("X-Frame-Options", "DENY");
    response.headers.emplace_back("Cache-Control", "no-store");
    return response;
}

HttpResponse html(int status, std::string body)
{
    return HttpResponse{status, {}, std::move(body), "text/html; charset=utf-8"};
}

// 303 makes the browser fetch the new location with GET, so reloading the page after a form does
// not send the form again.
HttpResponse redirect(const std::string &location)
{
    HttpResponse response{303, {{"Location", location}}, {}, "text/plain; charset=utf-8"};
    return response;
}

HttpResponse message(int status, const std::string &title, const std::string &sentence)
{
    return html(status, messagePage(title, sentence));
}

// Splits the Cookie header at semicolons. Parts without an equals sign are dropped, a value may
// itself contain one, and of two cookies with the same name the first stays, as emplace does not
// overwrite.
std::map<std::string, std::string, std::less<>> cookiesOf(const HttpRequest &request)
{
    std::map<std::string, std::string, std::less<>> cookies;
    const std::string header = request.headers.value("Cookie");
    std::size_t pos = 0;
    while (pos < header.size()) {
        // Without a further semicolon find gives npos, and min turns that into the header's end.
        // For "a=1; b=2" the first round takes 0 to 3 and goes on at 4; the second takes " b=2",
        // trimmed, and leaves pos at 9, past the size of 8.
        const std::size_t end = std::min(header.find(';', pos), header.size());
        const std::string pair = trimmed(std::string_view(header).substr(pos, end - pos));
        const std::size_t equals = pair.find('=');
        if (equals != std::string::npos)
            cookies.emplace(pair.substr(0, equals), pair.substr(equals + 1));
        pos = end + 1;
    }
    return cookies;
}

// A cookie value of ours: hex digits of a sane length, or none.
std::optional<std::string> tokenCookie(const HttpRequest &request, std::string_view name)
{
    // The shape is checked here because signInForm() writes the value back into a Set-Cookie
    // header; with hex digits alone, no semicolon or line break can get in.
    const auto cookies = cookiesOf(request);
    const auto it = cookies.find(name);
    if (it == cookies.end() || it->second.empty() || it->second.size() > kMaxCookieValue ||
        it->second.find_first_not_of("0123456789abcdef") != std::string::npos)
        return std::nullopt;
    return it->second;
}

// A browser replaces or drops a cookie only when name and path match those it was set with, so a
// call with expire must repeat the path of the call that set it.
std::string cookie(const char *name, const std::string &value, const char *path, bool secure, bool expire = false)
{
    std::string text = std::string(name) + "=" + value + "; Path=" + path + "; HttpOnly; SameSite=Strict";
    if (secure)
        text += "; Secure";
    if (expire)
        text += "; Max-Age=0";
    return text;
}

// The form token of a session (or of a sign-in form): derived from the secret the cookie holds,
// so it is worth nothing without that cookie and a page cannot learn it from another site.
std::string formToken(const std::string &secret)
{
    // The prefix makes this differ from hashToken(secret), the value the store looks sessions up
    // by, so that value does not appear in a page.
    return hashToken("console form " + secret);
}

// Compares in a time that does not depend on where the tokens differ. The sizes must be equal
// first, since CRYPTO_memcmp reads a.size() bytes of both, and empty tokens never match, so a
// missing form field is refused.
bool sameToken(const std::string &a, const std::string &b)
{
    return a.size() == b.size() && !a.empty() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string field(const std::map<std::string, std::string, std::less<>> &form, std::string_view name)
{
    const auto it = form.find(name);
    return it == form.end() ? std::string() : it->second;
}

// Takes the whole text or nothing: "12" gives 12, while "12a", " 12", an empty text and a number
// too large for 64 bits give none. With the default min, "0" is refused too.
std::optional<std::int64_t> number(const std::string &text, std::int64_t min = 1)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < min)
        return std::nullopt;
    return value;
}

// Each key must stand in kNotices, or page() shows no notice after the decision.
const char *noticeKey(DecisionOutcome outcome)
{
    switch (outcome) {
    case DecisionOutcome::Done: return "done";
    case DecisionOutcome::AlreadyDecided: return "decided";
    case DecisionOutcome::NotAllowed: return "not_allowed";
    case DecisionOutcome::NoSuchItem: return "gone";
    }
    return "done";
}

// The reason of a decision: written, or chosen from the list; for one that needs none, the log's
// standard sentence. None when what was given will not do.
std::optional<std::string> reasonFrom(DecisionAction action, const std::string &choice, const std::string &written)
{
    // For such an action the form's reason fields are not even looked at.
    if (!reasonShownToAuthor(action))
        return standardReasonFor(action);
    // A written reason goes before a chosen one; if it is unfit the answer is none, without
    // falling back on the list.
    const std::string text = trimmed(written);
    if (!text.empty())
        return isFitReason(text) ? std::optional(text) : std::nullopt;
    // The choice is an index from 0, hence the lower min: "0" is the first standard reason, and an
    // index equal to the list's size is already out of range.
    const auto index = number(choice, 0);
    if (!index || static_cast<std::size_t>(*index) >= standardReasons().size())
        return std::nullopt;
    return standardReasons()[static_cast<std::size_t>(*index)];
}

} // namespace

// The throttle is built from _settings, not from the parameter, which has been moved from by then.
// This relies on _settings being declared before _throttle in the class.
ConsoleService::ConsoleService(Store &store, RequestLog &log, ConsoleSettings settings)
    : _store(store), _log(log), _settings(std::move(settings)), _throttle(store, _settings.signIn)
{
}

// Judges a request by its head; none means it may go on. This reply and that of refusal() do not
// pass through answer(), so both call secured() themselves.
std::optional<HttpResponse> ConsoleService::screen(const HttpRequest &head) const
{
    if (const auto refusal = refuseHead(head, "application/x-www-form-urlencoded", kNotForm))
        return secured(message(refusal->status, "درخواست نامعتبر", refusal->detail));
    return std::nullopt;
}

HttpResponse ConsoleService::refusal(int status) const
{
    return secured(message(status, "درخواست نامعتبر", messages::kBadRequest));
}

void ConsoleService::answered(const HttpRequest &request, int status, std::chrono::microseconds duration)
{
    _log.access(request, status, duration);
}

// Turns exceptions into replies: the error's own text goes to the log, and the reviewer sees a
// fixed sentence. StoreUnavailable is caught first to get 503 instead of the general 500.
HttpResponse ConsoleService::answer(const HttpRequest &request)
{
    try {
        return secured(route(request));
    } catch (const StoreUnavailable &error) {
        _log.failure(request, error.what());
        return secured(message(503, "در دسترس نیست", messages::kUnavailable));
    } catch (const std::exception &error) {
        _log.failure(request, error.what());
        return secured(message(500, "خطا", messages::kInternal));
    }
}

// None when the cookie is missing or misshapen, or when the store knows no live session for its
// hash. The raw token is kept in the result because formToken() and signOut() need it.
std::optional<ConsoleService::Session> ConsoleService::session(const HttpRequest &request) const
{
    const auto token = tokenCookie(request, kSessionCookie);
    if (!token)
        return std::nullopt;
    const auto reviewer = _store.reviewerOfSession(hashToken(*token), systemClockSeconds(), _settings.sessions);
    if (!reviewer)
        return std::nullopt;
    return Session{*reviewer, *token};
}

HttpResponse ConsoleService::route(const HttpRequest &request)
{
    const bool isGet = request.method == "GET" || request.method == "HEAD";
    // Assets come before the session check, since the sign-in page needs them too.
    if (isGet) {
        if (const auto asset = assetAt(request.path))
            return HttpResponse{200, {}, std::string(asset->bytes), asset->contentType};
    }
    const bool known = request.path == "/" || request.path == "/sign-in" || request.path == "/sign-out" ||
                       request.path == "/decide" ||
                       std::any_of(std::begin(kPages), std::end(kPages), [&](const auto &p) { return p.first == request.path; });
    if (!known)
        return message(404, "پیدا نشد", messages::kNotFound);
    const bool takesPost = request.path == "/sign-in" || request.path == "/sign-out" || request.path == "/decide";
    const bool takesGet = request.path != "/sign-out" && request.path != "/decide";
    // POST to /stories gets 405 with "GET, HEAD", GET to /decide gets "POST", and DELETE on
    // /sign-in gets "GET, HEAD, POST".
    if (!(isGet ? takesGet : request.method == "POST" && takesPost)) {
        HttpResponse refused = message(405, "نامجاز", messages::kMethodNotAllowed);
        refused.headers.emplace_back("Allow", takesGet && takesPost ? "GET, HEAD, POST" : takesGet ? "GET, HEAD" : "POST");
        return refused;
    }

    Form form;
    if (!isGet) {
        // A form body is written like a query string, so it is decoded as the query of a made-up
        // target.
        const auto decoded = decodeTarget("/?" + request.body);
        if (!decoded)
            return message(400, "درخواست نامعتبر", messages::kBadRequest);
        for (const auto &[name, value] : decoded->query)
            form.emplace(name, value);
    }
    // Must come before the session check, which would otherwise redirect /sign-in to itself.
    // signIn() checks a token of its own.
    if (request.path == "/sign-in")
        return isGet ? signInForm(request, std::nullopt, 200) : signIn(request, form);

    const auto current = session(request);
    if (!current)
        return redirect("/sign-in");
    // Guards every POST that gets this far, so signOut() and decide() can rely on the token having
    // been checked.
    if (!isGet && !sameToken(field(form, "csrf"), formToken(current->token)))
        return message(403, "فرم کهنه", kStaleForm);
    if (request.path == "/sign-out")
        return signOut(*current);
    if (request.path == "/decide")
        return decide(*current, form);
    if (request.path == "/")
        return redirect("/stories");
    return page(request, *current);
}

HttpResponse ConsoleService::signInForm(const HttpRequest &request, const std::optional<std::string> &error, int status)
{
    if (session(request))
        return redirect("/stories");
    // An existing secret is kept, so a sign-in form already open in another tab stays valid; a new
    // one would make its token stale.
    const std::string secret = tokenCookie(request, kSignInCookie).value_or(newAccessToken());
    HttpResponse response = html(status, signInPage(formToken(secret), error));
    response.headers.emplace_back("Set-Cookie", cookie(kSignInCookie, secret, "/sign-in", _settings.tls));
    return response;
}

// Checks the form token first, then the throttle, then the password, so a try that is turned away
// costs no password hashing. The throttle's key uses at most 64 bytes of the name, which bounds
// its length.
HttpResponse ConsoleService::signIn(const HttpRequest &request, const Form &form)
{
    const auto secret = tokenCookie(request, kSignInCookie);
    if (!secret || !sameToken(field(form, "csrf"), formToken(*secret)))
        return message(403, "فرم کهنه", kStaleForm);
    const std::string name = field(form, "name");
    const std::string password = field(form, "password");
    // Counted by name and address like a family's phone: a stranger's tries never lock a reviewer out elsewhere.
    if (const auto wait = _throttle.admit("reviewer " + name.substr(0, 64), request.clientAddress)) {
        HttpResponse response = signInForm(request, messages::kTooManySignIns, 429);
        response.headers.emplace_back("Retry-After", std::to_string(wait->count()));
        return response;
    }
    const auto hash = isReviewerName(name) ? _store.reviewerPasswordHash(name) : std::nullopt;
    // The same work whether or not the name exists.
    const bool matches = passwordMatches(hash.value_or(decoyHash()), password);
    // The comparison has already run at this point; folding it into this condition would skip it
    // for unknown names and make them answer faster.
    if (!hash || !matches)
        return signInForm(request, std::string(kWrongSignIn), 403);
    // Each sign-in gets a new token; the store receives its hash, the browser the token itself.
    const std::string token = newAccessToken();
    _store.startReviewerSession(hashToken(token), name, systemClockSeconds(), _settings.sessions);
    HttpResponse response = redirect("/stories");
    response.headers.emplace_back("Set-Cookie", cookie(kSessionCookie, token, "/", _settings.tls));
    response.headers.emplace_back("Set-Cookie", cookie(kSignInCookie, "", "/sign-in", _settings.tls, true));
    return response;
}

// Expiring the cookie alone would leave the session in the store, so it is ended there first.
HttpResponse ConsoleService::signOut(const Session &session)
{
    _store.endReviewerSession(hashToken(session.token));
    HttpResponse response = redirect("/sign-in");
    response.headers.emplace_back("Set-Cookie", cookie(kSessionCookie, "", "/", _settings.tls, true));
    return response;
}

HttpResponse ConsoleService::page(const HttpRequest &request, const Session &session)
{
    Frame frame{session.reviewer, formToken(session.token), Section::Stories, std::nullopt, false};
    for (const auto &[path, section] : kPages) {
        if (path == request.path)
            frame.section = section;
    }
    // An unknown key leaves the page without a notice; the text from the URL is not shown.
    const std::string notice = request.param("notice").value_or("");
    for (const auto &[key, sentence] : kNotices) {
        if (key == notice) {
            frame.notice = sentence.first;
            frame.noticeIsError = sentence.second;
        }
    }
    switch (frame.section) {
    case Section::Stories:
        return html(200, storiesPage(frame, _store.pendingStories(), _store.storiesInState(states::kHidden)));
    case Section::Reports: return html(200, reportsPage(frame, _store.reportedItems()));
    case Section::Listings: {
        // A missing or malformed city counts as no city filter, not as an error.
        ListingFilter filter{number(request.param("city").value_or("")), trimmed(request.param("q").value_or(""))};
        // Counts bytes, not characters: about 200 Persian letters at two bytes each.
        filter.text = filter.text.substr(0, 400);
        const ListingSearch search{filter.cityId, filter.text};
        return html(200, listingsPage(frame, _store.cities(), filter, _store.findListings(search)));
    }
    case Section::Log: return html(200, logPage(frame, _store.moderationLog(kLogEntriesShown)));
    }
    return redirect("/stories");
}

HttpResponse ConsoleService::decide(const Session &session, const Form &form)
{
    const std::string back = field(form, "back");
    // The form's "back" is used only if it names a page, so the redirect stays within the console:
    // "reports" leads to "/reports?notice=done", anything unknown to the stories page.
    const bool knownBack = std::any_of(std::begin(kPages), std::end(kPages), [&](const auto &p) { return p.first.substr(1) == back; });
    const std::string returnTo = "/" + (knownBack ? back : std::string("stories")) + "?notice=";
    const auto kind = kindFrom(field(form, "kind"));
    const auto id = number(field(form, "id"));
    const auto action = actionFrom(field(form, "action"));
    const std::string seen = field(form, "seen");
    // Missing or unknown values get a plain 400, while an unfit reason below, which a reviewer can
    // mend, leads back to the page with a notice.
    if (!kind || !id || !action || seen.empty())
        return message(400, "درخواست نامعتبر", messages::kBadRequest);
    const auto reason = reasonFrom(*action, field(form, "reason_choice"), field(form, "reason_text"));
    if (!reason)
        return redirect(returnTo + "reason");
    // A form from the reports page decides on the reports; any other on the state the reviewer saw.
    const bool onReports = seen == "reports";
    // The actor comes from the session, not from the form. With "reports" as seen, no expected
    // state is passed and the last flag is set.
    const Decision decision{*kind, *id, *action, *reason, Actor{Actor::Kind::Reviewer, session.reviewer},
                            onReports ? std::nullopt : std::optional(seen), onReports};
    return redirect(returnTo + noticeKey(_store.decide(decision)));
}

} // namespace nestara::server
