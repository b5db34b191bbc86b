#pragma once

// Routes of the JSON API: authentication, JSON replies and the mapping of every refusal to a JSON
// body with a Persian "detail".

#include "server/api/json_codec.h"
#include "server/api/request_log.h"
#include "server/api/request_reader.h"
#include "server/http/message.h"
#include "server/storage/store.h"

#include <functional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace nestara::server {

enum class Method { Get, Post, Put, Patch };
enum class Access { Public, SignedIn };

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

    // The address the connection came from.
    const std::string &clientAddress() const { return _request.clientAddress; }
    std::string header(const char *name) const { return _request.headers.value(name); }
    // The signed-in user; only on SignedIn routes.
    const User &user() const { return *_user; }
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
    void add(Method method, const std::string &pattern, Access access, Handler handler);
    // A route outside the prefix (for operators, not the client).
    void addUnprefixed(Method method, const std::string &pattern, Access access, Handler handler);

    // The reply to a whole request, never an exception: an unexpected failure is logged and
    // answered 500, a database that does not answer 503.
    HttpResponse route(const HttpRequest &request) const;

private:
    struct Route {
        Method method;
        std::regex pattern;
        std::string literal; // the whole pattern when it has no parameter, matched without the regex
        Access access;
        Handler handler;
    };
    static bool matches(const Route &route, const std::string &path, std::smatch &match);

    HttpResponse call(const Route &route, const HttpRequest &request, const std::smatch &match) const;
    std::optional<User> authenticate(const HttpRequest &request) const;

    Store &_store;
    RequestLog &_log;
    const std::string _prefix;
    std::vector<Route> _routes;
};

HttpResponse jsonResponse(int status, const Json &body);
HttpResponse errorResponse(int status, const std::string &detail);

} // namespace nestara::server
