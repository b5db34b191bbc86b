#pragma once

// Routes of the JSON API: authentication, JSON replies and the mapping of every refusal to a JSON
// body with a Persian "detail".

#include "server/api/json_codec.h"
#include "server/api/request_log.h"
#include "server/api/request_reader.h"
#include "server/api/shared_replies.h"
#include "server/http/message.h"
#include "server/storage/store.h"

#include <atomic>
#include <functional>
#include <regex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace nestara::server {

enum class Method { Get, Post, Put, Patch, Delete };
enum class Access { Public, SignedIn };
// Whether a GET route's reply depends on nothing but its path, its query and the data: then it is
// computed once per generation of the data and given to every family allowed to ask. A route
// that reads anything of the caller (the user, the family) is PerFamily.
enum class Sharing { PerFamily, SameForEveryone };

// A reply of status 204 carries no body, whatever `body` holds.
struct Reply {
    int status = 200;
    Json body;
    std::vector<std::pair<std::string, std::string>> headers = {};
};

class Call {
public:
    Call(const HttpRequest &request, const User *user, const std::smatch &match)
        : _request(request), _user(user), _match(match)
    {
    }

    const HttpRequest &request() const { return _request; }
    std::string header(const char *name) const { return _request.headers.value(name); }
    // The signed-in user; only on SignedIn routes that are not the same for everyone.
    const User &user() const
    {
        if (!_user)
            throw std::logic_error("this route has no user");
        return *_user;
    }
    std::string pathParam(std::size_t index) const { return _match[static_cast<int>(index)]; }
    // A path parameter of digits; the route pattern limits it to 18 so it always fits.
    Id pathId(std::size_t index) const { return std::stoll(pathParam(index)); }
    JsonBody body() const { return JsonBody::parse(_request.body); }
    QueryParams query() const { return QueryParams(_request); }

private:
    const HttpRequest &_request;
    const User *_user;
    const std::smatch &_match;
};

using Handler = std::function<Reply(const Call &)>;

class Router {
public:
    Router(Store &store, RequestLog &log, std::string prefix = "/api/v1");

    // `pattern` is a regular expression for the path after the prefix.
    void add(Method method, const std::string &pattern, Access access, Handler handler,
             Sharing sharing = Sharing::PerFamily);
    // A route outside the prefix (for operators, not the client).
    void addUnprefixed(Method method, const std::string &pattern, Access access, Handler handler,
                       Sharing sharing = Sharing::PerFamily);

    // The reply to a whole request, never an exception: an unexpected failure is logged and
    // answered 500, a database that does not answer 503.
    HttpResponse route(const HttpRequest &request) const;
    // The reply when it is known from memory alone: a route the same for everyone, its reply kept
    // for the current data, and the caller's session known valid. None otherwise; never waits.
    std::optional<HttpResponse> routeAtOnce(const HttpRequest &request) const;

private:
    struct Route {
        Method method;
        std::regex pattern;
        std::string literal; // the whole pattern when it has no parameter, matched without the regex
        std::string prefix;  // what every path the pattern matches starts with
        Access access;
        Handler handler;
        Sharing sharing;
    };
    static bool matches(const Route &route, const std::string &path, std::smatch &match);
    // The route that answers the request; none, with `allowed` naming the methods of the path's
    // other routes (empty: 404, else 405).
    const Route *find(const HttpRequest &request, std::smatch &match, std::string &allowed) const;

    HttpResponse call(const Route &route, const HttpRequest &request, const std::smatch &match) const;
    HttpResponse sharedReply(const Route &route, const HttpRequest &request, const std::smatch &match) const;
    std::optional<User> authenticate(const HttpRequest &request) const;

    Store &_store;
    RequestLog &_log;
    const std::string _prefix;
    std::vector<Route> _routes;
    mutable SharedReplies _shared;
    // Whether a full disk has been logged since the last write that went through.
    mutable std::atomic<bool> _diskFull = false;
};

HttpResponse jsonResponse(int status, const Json &body);
HttpResponse jsonResponse(Reply reply);
HttpResponse errorResponse(int status, const std::string &detail);

} // namespace nestara::server
