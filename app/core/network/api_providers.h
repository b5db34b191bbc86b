#pragma once

#include "app/core/network/api_client.h"

#include "platform/state/container.h"

#include <memory>

namespace nestara {

// The shared client: base address from AppConfig, token from TokenStorage, logout on a 401.
extern const platform::state::Provider<std::shared_ptr<ApiClient>> apiClientProvider;

// The container's automatic retry: request failures only.
platform::state::RetryPolicy requestRetryPolicy();

} // namespace nestara
