#pragma once

// A minimal HTTP/1.1 client for the tests: one request on a new loopback connection.

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace nestara::test {

using ClientHeaders = std::vector<std::pair<std::string, std::string>>;

// The first field of this name, compared without regard to case; empty when there is none.
std::string headerValue(const ClientHeaders &headers, const std::string &name);

struct ClientReply {
    int status = 0; // 0 when no reply came
    ClientHeaders headers;
    std::string body;

    std::string header(const std::string &name) const { return headerValue(headers, name); }
};

ClientReply httpRequest(int port, const std::string &method, const std::string &target,
                        const ClientHeaders &headers = {}, const std::string &body = {},
                        std::chrono::milliseconds timeout = std::chrono::seconds(10));

} // namespace nestara::test
