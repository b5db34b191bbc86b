#pragma once

// A minimal HTTP/1.1 client for the tests: one request on a new loopback connection.

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace nestara::test {

struct ClientReply {
    int status = 0; // 0 when no reply came
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    std::string header(const std::string &name) const;
};

using ClientHeaders = std::vector<std::pair<std::string, std::string>>;

ClientReply httpRequest(int port, const std::string &method, const std::string &target,
                        const ClientHeaders &headers = {}, const std::string &body = {},
                        std::chrono::milliseconds timeout = std::chrono::seconds(10));

} // namespace nestara::test
