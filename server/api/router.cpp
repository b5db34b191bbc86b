#include "server/api/router.h"

#include "server/api/api_error.h"
#include "server/api/tokens.h"

#include <algorithm>
#include <cctype>
#include <exception>

namespace nestara::server {

namespace {

constexpr std::size_t kMaxTokenLength = 256;

bool startsWithBearer(std::string_view header)
{
    static const std::string kScheme = "bearer ";
    if (header.size() <= kScheme.size())
        return false;
    for (std::size_t i = 0; i < kScheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(header[i])) != kScheme[i])
            return false;
    }
    return true;
}

// HEAD is answered by the GET route, without the body.
bool accepts(Method method, const std::string &requested)
{
    switch (method) {
    case Method::Get: return requested == "GET" || requested == "HEAD";
    case Method::Post: return requested == "POST";
    case Method::Put: return requested == "PUT";
    case Method::Patch: return requested == "PATCH";
    case Method::Delete: return requested == "DELETE";
    }
    return false;
}

// What an Allow field names for a route of this method.
const char *allowedNames(Method method)
{
    switch (method) {
    case Method::Get: return "GET, HEAD";
    case Method::Post: return "POST";
    case Method::Put: return "PUT";
    case Method::Patch: return "PATCH";
    case Method::Delete: return "DELETE";
    }
    return "";
}

// The hash of the bearer token the request carries, when it carries one of a sane length.
std::optional<std::string> bearerTokenHash(const HttpRequest &request)
{
    const auto header = request.headers.find("Authorization");
    if (!header || !startsWithBearer(*header) || header->size() > kMaxTokenLength)
        return std::nullopt;
    const std::string token = trimmed(header->substr(7));
    if (token.empty())
        return std::nullopt;
    return hashToken(token);
}

// The characters of a pattern before the first special one, without the last of them when a
// quantifier makes it optional or repeats it; none when an alternative may start otherwise.
std::string literalPrefix(const std::string &pattern, std::size_t special)
{
    if (pattern.find('|') != std::string::npos)
        return {};
    std::size_t length = std::min(special, pattern.size());
    if (length > 0 && length < pattern.size() && std::string_view("*+?{").find(pattern[length]) != std::string_view::npos)
        --length;
    return pattern.substr(0, length);
}

const char *quotaSentence(Quota quota)
{
    switch (quota) {
    case Quota::ActiveListings: return messages::kTooManyActiveListings;
    case Quota::ListingsPerDay: return messages::kTooManyListingsToday;
    case Quota::PendingStories: return messages::kTooManyPendingStories;
    case Quota::StoriesPerDay: return messages::kTooManyStoriesToday;
    case Quota::PlansPerHour: return messages::kTooManyPlans;
    case Quota::LikesPerMinute: return messages::kTooManyLikes;
    case Quota::FeedbackPerPlan: return messages::kTooMuchFeedback;
    }
    return messages::kBadRequest;
}

} // namespace

HttpResponse jsonResponse(int status, const Json &body)
{
    return HttpResponse{status, {}, body.dump(-1, ' ', false, Json::error_handler_t::replace)};
}

HttpResponse jsonResponse(Reply reply)
{
    HttpResponse response = reply.status == 204 ? HttpResponse{204} : jsonResponse(reply.status, reply.body);
    response.headers = std::move(reply.headers);
    return response;
}

HttpResponse errorResponse(int status, const std::string &detail)
{
    return jsonResponse(status, Json{{"detail", detail}});
}

Router::Router(Store &store, RequestLog &log, std::string prefix)
    : _store(store), _log(log), _prefix(std::move(prefix))
{
}

void Router::add(Method method, const std::string &pattern, Access access, Handler handler, Sharing sharing)
{
    addUnprefixed(method, _prefix + pattern, access, std::move(handler), sharing);
}

void Router::addUnprefixed(Method method, const std::string &pattern, Access access, Handler handler,
                           Sharing sharing)
{
    if (sharing == Sharing::SameForEveryone && method != Method::Get)
        throw std::logic_error("only a read can be the same for everyone");
    const std::size_t special = pattern.find_first_of("()[]{}*+?|\\.^$");
    const bool isLiteral = special == std::string::npos;
    _routes.push_back(Route{method, std::regex(pattern), isLiteral ? pattern : std::string(),
                            literalPrefix(pattern, special), access, std::move(handler), sharing});
}

bool Router::matches(const Route &route, const std::string &path, std::smatch &match)
{
    // Most routes have no parameter; a string comparison spares the regex on every request, and
    // the others are tried only on paths that start as they do.
    if (!route.literal.empty())
        return path == route.literal;
    return path.starts_with(route.prefix) && std::regex_match(path, match, route.pattern);
}

const Router::Route *Router::find(const HttpRequest &request, std::smatch &match, std::string &allowed) const
{
    allowed.clear();
    for (const Route &route : _routes) {
        if (!matches(route, request.path, match))
            continue;
        if (accepts(route.method, request.method))
            return &route;
        allowed += (allowed.empty() ? "" : ", ") + std::string(allowedNames(route.method));
    }
    return nullptr;
}

std::optional<User> Router::authenticate(const HttpRequest &request) const
{
    const auto tokenHash = bearerTokenHash(request);
    if (!tokenHash)
        return std::nullopt;
    return _store.userByTokenHash(*tokenHash);
}

HttpResponse Router::route(const HttpRequest &request) const
{
    std::smatch match;
    std::string allowed;
    if (const Route *route = find(request, match, allowed)) {
        HttpResponse response = call(*route, request, match);
        // A write that went through: room was made, and the next full disk is told again.
        if (route->method != Method::Get && response.status < 300)
            _diskFull.store(false);
        // A token or a family's own data must not be kept by anything between it and the family.
        if (route->sharing == Sharing::PerFamily)
            response.headers.emplace_back("Cache-Control", "no-store");
        return response;
    }
    if (allowed.empty())
        return errorResponse(404, messages::kNotFound);
    HttpResponse refused = errorResponse(405, messages::kMethodNotAllowed);
    refused.headers.emplace_back("Allow", allowed);
    return refused;
}

std::optional<HttpResponse> Router::routeAtOnce(const HttpRequest &request) const
{
    try {
        std::smatch match;
        std::string allowed;
        const Route *route = find(request, match, allowed);
        if (!route || route->sharing != Sharing::SameForEveryone)
            return std::nullopt;
        const auto generation = _store.dataGenerationSince(request.receivedAt);
        if (!generation)
            return std::nullopt;
        auto reply = _shared.find(SharedReplies::keyOf(request), *generation);
        if (!reply)
            return std::nullopt;
        if (route->access == Access::SignedIn) {
            const auto tokenHash = bearerTokenHash(request);
            if (!tokenHash || !_store.knownSession(*tokenHash, *generation))
                return std::nullopt;
        }
        return reply;
    } catch (const std::exception &) {
        return std::nullopt; // the pool answers it, and reports what failed
    }
}

HttpResponse Router::call(const Route &route, const HttpRequest &request, const std::smatch &match) const
{
    try {
        std::optional<User> user;
        if (route.access == Access::SignedIn) {
            user = authenticate(request);
            if (!user) {
                HttpResponse refused = errorResponse(401, messages::kSignInAgain);
                refused.headers.emplace_back("WWW-Authenticate", "Bearer");
                return refused;
            }
        }
        if (route.sharing == Sharing::SameForEveryone)
            return sharedReply(route, request, match);
        return jsonResponse(route.handler(Call(request, user ? &*user : nullptr, match)));
    } catch (const ApiError &error) {
        if (error.status() >= 500)
            _log.failure(request, error.what());
        return errorResponse(error.status(), error.detail());
    } catch (const QuotaExceeded &error) {
        HttpResponse response = errorResponse(429, quotaSentence(error.quota()));
        response.headers.emplace_back("Retry-After", std::to_string(error.retryAfter().count()));
        return response;
    } catch (const StoreFull &error) {
        // Every write fails alike until an operator makes room: one line says so, not one per request.
        if (!_diskFull.exchange(true))
            _log.failure(request, error.what());
        HttpResponse response = errorResponse(503, messages::kNoSpace);
        response.headers.emplace_back("Retry-After", std::to_string(kRetryAfterNoSpace.count()));
        return response;
    } catch (const StoreUnavailable &error) {
        _log.failure(request, error.what());
        HttpResponse response = errorResponse(503, messages::kUnavailable);
        response.headers.emplace_back("Retry-After", std::to_string(kRetryAfterOutage.count()));
        return response;
    } catch (const std::exception &error) {
        // The cause stays on the server; the client gets a sentence it can show.
        _log.failure(request, error.what());
        return errorResponse(500, messages::kInternal);
    }
}

HttpResponse Router::sharedReply(const Route &route, const HttpRequest &request, const std::smatch &match) const
{
    const std::string key = SharedReplies::keyOf(request);
    const auto generation = _store.dataGeneration(Wait::Yes);
    if (generation) {
        if (auto kept = _shared.find(key, *generation))
            return std::move(*kept);
    }
    // No user: what is the same for everyone must not read the caller.
    HttpResponse response = jsonResponse(route.handler(Call(request, nullptr, match)));
    // Kept only when nothing was written while it was computed.
    if (generation && _store.dataGeneration(Wait::Yes) == generation)
        _shared.keep(key, *generation, response);
    return response;
}

} // namespace nestara::server
