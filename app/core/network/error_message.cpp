/*
 * Picks the sentence shown for a failure, from the most specific source to the least: the
 * service's own detail text, then the kind of failure or its status, then the generic sentence.
 * The exception_ptr overload unwraps its error and hands it to the other one.
 */
#include "app/core/network/error_message.h"

#include "app/core/network/request_failure.h"

namespace nestara {

QString errorMessage(const std::exception &error) noexcept
{
    try {
        const auto *failure = dynamic_cast<const RequestFailure *>(&error);
        if (!failure)
            return messages::kGeneric;
        if (const auto &response = failure->response()) {
            const auto &body = response->body;
            if (body.is_object()) {
                const auto detail = body.find("detail");
                // A 401 that carries a string detail shows that text, not kSignInAgain; a detail
                // of another type falls through to the tests below.
                if (detail != body.end() && detail->is_string())
                    return QString::fromStdString(detail->get<std::string>());
            }
        }
        using Kind = RequestFailure::Kind;
        if (failure->kind() == Kind::ConnectionError || failure->kind() == Kind::ConnectTimeout)
            return messages::kNoConnection;
        if (failure->response() && failure->response()->status == 401)
            return messages::kSignInAgain;
        return messages::kGeneric;
    } catch (...) {
        return messages::kGeneric;
    }
}

QString errorMessage(const std::exception_ptr &error) noexcept
{
    try {
        // Rethrowing a null pointer is undefined, so null skips to the generic sentence.
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return errorMessage(e);
    } catch (...) {
    }
    return messages::kGeneric;
}

} // namespace nestara
