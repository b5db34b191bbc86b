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

} // namespace

void sendJson(httplib::Response &response, int status, const Json &body)
{
    response.status = status;
    response.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json; charset=utf-8");
}

void sendError(httplib::Response &response, int status, const std::string &detail)
{
    sendJson(response, status, Json{{"detail", detail}});
}

Router::Router(httplib::Server &server, Store &store, RequestLog &log, ConnectionWatchdog *watchdog,
               std::string prefix)
    : _server(server), _store(store), _log(log), _watchdog(watchdog), _prefix(std::move(prefix)),
      _patterns(std::make_shared<std::vector<std::regex>>())
{
    installErrorHandler();
}

std::optional<User> Router::authenticate(const httplib::Request &request) const
{
    const std::string header = request.get_header_value("Authorization");
    if (!startsWithBearer(header) || header.size() > kMaxTokenLength)
        return std::nullopt;
    const std::string token = trimmed(std::string_view(header).substr(7));
    if (token.empty())
        return std::nullopt;
    return _store.userByTokenHash(hashToken(token));
}

void Router::add(Method method, const std::string &pattern, Access access, Handler handler)
{
    const std::string full = _prefix + pattern;
    _patterns->emplace_back(full);
    auto wrapped = [this, access, handler = std::move(handler)](const httplib::Request &request,
                                                                httplib::Response &response) {
        if (_watchdog)
            _watchdog->handling(request);
        try {
            std::optional<User> user;
            if (access == Access::SignedIn) {
                user = authenticate(request);
                if (!user) {
                    response.set_header("WWW-Authenticate", "Bearer");
                    throw ApiError(401, messages::kSignInAgain);
                }
            }
            const Reply reply = handler(Call(request, user ? &*user : nullptr));
            for (const auto &[name, value] : reply.headers)
                response.set_header(name, value);
            sendJson(response, reply.status, reply.body);
        } catch (const ApiError &error) {
            if (error.status() >= 500)
                _log.failure(request, error.what());
            sendError(response, error.status(), error.detail());
        } catch (const std::exception &error) {
            // The cause stays on the server; the client gets a sentence it can show.
            _log.failure(request, error.what());
            sendError(response, 500, messages::kInternal);
        }
    };
    switch (method) {
    case Method::Get: _server.Get(full, wrapped); break;
    case Method::Post: _server.Post(full, wrapped); break;
    case Method::Put: _server.Put(full, wrapped); break;
    case Method::Patch: _server.Patch(full, wrapped); break;
    }
}

void Router::installErrorHandler()
{
    // Called for every status of 400 and above; ours already carry a body.
    _server.set_error_handler(httplib::Server::HandlerWithResponse(
        [patterns = _patterns](const httplib::Request &request, httplib::Response &response) {
        if (!response.body.empty())
            return httplib::Server::HandlerResponse::Unhandled;
        switch (response.status) {
        case 404: {
            const bool knownPath = std::any_of(patterns->begin(), patterns->end(), [&](const std::regex &pattern) {
                return std::regex_match(request.path, pattern);
            });
            if (knownPath)
                sendError(response, 405, messages::kMethodNotAllowed);
            else
                sendError(response, 404, messages::kNotFound);
            break;
        }
        case 413: sendError(response, 413, messages::kTooLarge); break;
        case 400: sendError(response, 400, messages::kBadRequest); break;
        default:
            sendError(response, response.status, response.status >= 500 ? messages::kInternal : messages::kBadRequest);
            break;
        }
        return httplib::Server::HandlerResponse::Handled;
    }));
}

} // namespace nestara::server
