#include "app/core/network/api_providers.h"


namespace nestara {

platform::state::RetryPolicy requestRetryPolicy()
{
    platform::state::RetryPolicy policy;
    // A refused sign-in (401) is not asked again: it signs the family out, and without a new
    // sign-in every further try is refused the same way.
    policy.shouldRetry = [](const std::exception_ptr &error) { return isRequestFailure(error) && !isUnauthorized(error); };
    return policy;
}

} // namespace nestara
