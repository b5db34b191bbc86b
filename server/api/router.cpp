#include "server/api/router.h"

#include "server/api/api_error.h"
#include "server/api/tokens.h"

#include <algorithm>
#include <cctype>
#include <exception>

namespace nestara::server {

namespace {

constexpr std::size_t kMaxTokenLength = 256;

bool startsWithBearer(const std::string &header)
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
    }
    return false;
}

} // namespace

HttpResponse jsonResponse(int status, const Json &body)
{
    return HttpResponse{status, {}, body.dump(-1, ' ', false, Json::error_handler_t::replace)};
}

HttpResponse errorResponse(int status, const std::string &detail)
{
    return jsonResponse(status, Json{{"detail", detail}});
}

Router::Router(Store &store, RequestLog &log, std::string prefix)
    : _store(store), _log(log), _prefix(std::move(prefix))
{
}

void Router::add(Method method, const std::string &pattern, Access access, Handler handler)
{
    addUnprefixed(method, _prefix + pattern, access, std::move(handler));
}

void Router::addUnprefixed(Method method, const std::string &pattern, Access access, Handler handler)
{
    const bool isLiteral = pattern.find_first_of("()[]{}*+?|\\.^$") == std::string::npos;
    _routes.push_back(Route{method, std::regex(pattern), isLiteral ? pattern : std::string(), access, std::move(handler)});
}

bool Router::matches(const Route &route, const std::string &path, std::smatch &match)
{
    // Most routes have no parameter; a string comparison spares the regex on every request.
    if (!route.literal.empty())
        return path == route.literal;
    return std::regex_match(path, match, route.pattern);
}

std::optional<User> Router::authenticate(const HttpRequest &request) const
{
    const std::string header = request.headers.value("Authorization");
    if (!startsWithBearer(header) || header.size() > kMaxTokenLength)
        return std::nullopt;
    const std::string token = trimmed(std::string_view(header).substr(7));
    if (token.empty())
        return std::nullopt;
    return _store.userByTokenHash(hashToken(token));
}

HttpResponse Router::route(const HttpRequest &request) const
{
    bool knownPath = false;
    for (const Route &route : _routes) {
        std::smatch match;
        if (!matches(route, request.path, match))
            continue;
        knownPath = true;
        if (accepts(route.method, request.method))
            return call(route, request, match);
    }
    return knownPath ? errorResponse(405, messages::kMethodNotAllowed) : errorResponse(404, messages::kNotFound);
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
        Reply reply = route.handler(Call(request, user ? &*user : nullptr, match));
        HttpResponse response = jsonResponse(reply.status, reply.body);
        response.headers = std::move(reply.headers);
        return response;
    } catch (const ApiError &error) {
        if (error.status() >= 500)
            _log.failure(request, error.what());
        return errorResponse(error.status(), error.detail());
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

} // namespace nestara::server
