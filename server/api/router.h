#pragma once

// Routes of the JSON API on top of cpp-httplib: authentication, JSON replies and the mapping of
// every refusal (ours or the HTTP layer's) to a JSON body with a Persian "detail".

#include "server/api/connection_watchdog.h"
#include "server/api/json_codec.h"
#include "server/api/request_log.h"
#include "server/api/request_reader.h"
#include "server/storage/store.h"

#include <httplib.h>

#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace nestara::server {

enum class Method { Get, Post, Put, Patch };
enum class Access { Public, SignedIn };

struct Reply {
    int status = 200;
    Json body;
    httplib::Headers headers = {};
};

class Call {
public:
    Call(const httplib::Request &request, const User *user) : _request(request), _user(user) {}

    // The address the connection came from.
    const std::string &clientAddress() const { return _request.remote_addr; }
    std::string header(const char *name) const { return _request.get_header_value(name); }
    // The signed-in user; only on SignedIn routes.
    const User &user() const { return *_user; }
    std::string pathParam(std::size_t index) const { return _request.matches[static_cast<int>(index)]; }
    // A path parameter of digits; the route pattern limits it to 18 so it always fits.
    Id pathId(std::size_t index) const { return std::stoll(pathParam(index)); }
    JsonBody body() const { return JsonBody::parse(_request.body); }
    QueryParams query() const { return QueryParams(_request); }

private:
    const httplib::Request &_request;
    const User *_user;
};

using Handler = std::function<Reply(const Call &)>;

class Router {
public:
    // `watchdog` (may be null) learns when a request was read whole.
    Router(httplib::Server &server, Store &store, RequestLog &log, ConnectionWatchdog *watchdog,
           std::string prefix = "/api/v1");

    // `pattern` is a regular expression for the path after the prefix.
    void add(Method method, const std::string &pattern, Access access, Handler handler);

private:
    void installErrorHandler();
    std::optional<User> authenticate(const httplib::Request &request) const;

    httplib::Server &_server;
    Store &_store;
    RequestLog &_log;
    ConnectionWatchdog *_watchdog;
    std::string _prefix;
    // Shared with the error handler, which tells an unknown path from a wrong method.
    std::shared_ptr<std::vector<std::regex>> _patterns;
};

void sendJson(httplib::Response &response, int status, const Json &body);
void sendError(httplib::Response &response, int status, const std::string &detail);

} // namespace nestara::server
