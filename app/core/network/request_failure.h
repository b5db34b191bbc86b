#pragma once

#include "platform/json/strict_json.h"

#include <exception>
#include <optional>
#include <string>

namespace nestara {

// A reply that arrived: its status and its body, decoded when it was JSON and kept as a JSON
// string otherwise.
struct ApiResponse {
    int status = 0;
    platform::json::Json body;
};

// Raised by the ApiClient for every unsuccessful request.
class RequestFailure : public std::exception {
public:
    enum class Kind { ConnectTimeout, SendTimeout, ReceiveTimeout, BadCertificate, BadResponse, Cancelled, ConnectionError, Other };

    RequestFailure(Kind kind, std::optional<ApiResponse> response = std::nullopt);

    Kind kind() const { return _kind; }
    const std::optional<ApiResponse> &response() const { return _response; }
    const char *what() const noexcept override { return _what.c_str(); }

private:
    Kind _kind;
    std::optional<ApiResponse> _response;
    std::string _what;
};

bool isRequestFailure(const std::exception_ptr &error);
// A request failure whose reply was 401.
bool isUnauthorized(const std::exception_ptr &error);

} // namespace nestara
