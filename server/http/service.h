#pragma once

#include "server/http/message.h"

#include <chrono>
#include <optional>

namespace nestara::server {

// What the HTTP layer asks of the application above it. The layer frames requests, bounds their
// cost and writes replies; every decision about a request's meaning is made here.
class HttpService {
public:
    virtual ~HttpService() = default;

    // A refusal decided from the head alone, before any body is read.
    virtual std::optional<HttpResponse> screen(const HttpRequest &head) const = 0;
    // The reply to a whole request when it is known at once (from memory); none sends the request
    // to answer(). Runs on an I/O thread, so it never waits for a lock held long or the database.
    virtual std::optional<HttpResponse> answerAtOnce(const HttpRequest &request) = 0;
    // The reply to a whole request; runs on the handler pool, so it may wait for the database.
    virtual HttpResponse answer(const HttpRequest &request) = 0;
    // The reply for a request the HTTP layer refuses itself (400, 413, 414, 431, 503).
    virtual HttpResponse refusal(int status) const = 0;
    // Called once per reply to a request whose head could be read.
    virtual void answered(const HttpRequest &request, int status, std::chrono::microseconds duration) = 0;
};

} // namespace nestara::server
