#pragma once

// A request as the routes see it and the reply they give, apart from any HTTP library.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nestara::server {

// Header fields in the order received; names compare without regard to case.
class Headers {
public:
    void add(std::string name, std::string value) { _fields.emplace_back(std::move(name), std::move(value)); }
    // The first field of this name, if any.
    std::optional<std::string_view> find(std::string_view name) const;
    std::string value(std::string_view name) const { return std::string(find(name).value_or("")); }
    bool has(std::string_view name) const { return find(name).has_value(); }
    std::size_t count(std::string_view name) const;

    auto begin() const { return _fields.begin(); }
    auto end() const { return _fields.end(); }

private:
    std::vector<std::pair<std::string, std::string>> _fields;
};

struct HttpRequest {
    std::string method;
    std::string path; // percent-decoded, without the query
    std::vector<std::pair<std::string, std::string>> query; // decoded, in order
    Headers headers;
    std::string body;
    std::string clientAddress;
    // When the whole request had been read.
    std::chrono::steady_clock::time_point receivedAt;

    std::optional<std::string> param(std::string_view name) const;
};

struct HttpResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers = {};
    std::string body = {};
    std::string contentType = "application/json; charset=utf-8";
};

bool equalsIgnoringCase(std::string_view a, std::string_view b);

// Splits a request target into a decoded path and query; none when its escapes are malformed.
// '+' in the query stands for a space, as browsers and form encoders write it.
struct DecodedTarget {
    std::string path;
    std::vector<std::pair<std::string, std::string>> query;
};
std::optional<DecodedTarget> decodeTarget(std::string_view target);

} // namespace nestara::server
