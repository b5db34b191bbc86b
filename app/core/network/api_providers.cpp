#include "app/core/network/api_providers.h"

#include "app/core/config/app_config.h"
#include "app/core/storage/token_storage.h"
#include "app/features/auth/data/auth_controller.h"

namespace nestara {

const platform::state::Provider<std::shared_ptr<ApiClient>> apiClientProvider{
    "apiClient", [](platform::state::Ref &ref) {
        const auto storage = ref.watch(tokenStorageProvider);
        const AppConfig config = ref.read(appConfigProvider);
        auto &container = ref.container();
        return std::make_shared<ApiClient>(
            config.apiBaseUrl(), [storage] { return storage->read(); },
            [&container] {
                // Not awaited: the failing request reaches its caller at once.
                container.notifier(authControllerProvider).logout();
            });
    }};

platform::state::RetryPolicy requestRetryPolicy()
{
    platform::state::RetryPolicy policy;
    policy.shouldRetry = [](const std::exception_ptr &error) { return isRequestFailure(error); };
    return policy;
}

} // namespace nestara
