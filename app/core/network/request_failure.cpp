/*
 * Builds the text of a request failure and classifies stored exceptions for callers that hold only
 * an exception_ptr. Both public tests go through isFailureThat, which rethrows the error to
 * recover its type and then applies a predicate.
 */
#include "app/core/network/request_failure.h"

namespace nestara {
namespace {

const char *kindName(RequestFailure::Kind kind)
{
    switch (kind) {
    case RequestFailure::Kind::ConnectTimeout: return "connect timeout";
    case RequestFailure::Kind::SendTimeout: return "send timeout";
    case RequestFailure::Kind::ReceiveTimeout: return "receive timeout";
    case RequestFailure::Kind::BadCertificate: return "bad certificate";
    case RequestFailure::Kind::BadResponse: return "bad response";
    case RequestFailure::Kind::Cancelled: return "cancelled";
    case RequestFailure::Kind::ConnectionError: return "connection error";
    case RequestFailure::Kind::Other: break;
    }
    return "other";
}

} // namespace

// The text is built once here, so what() can return a pointer into it without allocating; that
// pointer lives as long as the exception. A 404 reply reads "request failed: bad response (status
// 404)".
RequestFailure::RequestFailure(Kind kind, std::optional<ApiResponse> response)
    : _kind(kind), _response(std::move(response))
{
    // Deliberately without the body: it may hold personal data.
    _what = std::string("request failed: ") + kindName(kind);
    if (_response)
        _what += " (status " + std::to_string(_response->status) + ")";
}

namespace {

// Whether `error` is a request failure that passes `test`.
template <typename Test>
bool isFailureThat(const std::exception_ptr &error, Test test)
{
    // Null means no error and matches no test; rethrowing it would be undefined.
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const RequestFailure &failure) {
        return test(failure);
    } catch (...) {
        return false;
    }
}

} // namespace

bool isRequestFailure(const std::exception_ptr &error)
{
    return isFailureThat(error, [](const RequestFailure &) { return true; });
}

bool isUnauthorized(const std::exception_ptr &error)
{
    return isFailureThat(error, [](const RequestFailure &failure) {
        // A failure without a reply, such as a connect timeout, has no status to compare.
        return failure.response() && failure.response()->status == 401;
    });
}

} // namespace nestara
