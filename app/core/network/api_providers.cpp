#include "app/core/network/api_providers.h"


namespace nestara {

platform::state::RetryPolicy requestRetryPolicy()
{
    platform::state::RetryPolicy policy;
    policy.shouldRetry = [](const std::exception_ptr &error) { return isRequestFailure(error); };
    return policy;
}

} // namespace nestara
