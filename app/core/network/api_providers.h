#pragma once

#include "app/core/network/api_client.h"

#include "platform/state/container.h"

#include <memory>

namespace nestara {

// The shared client: base address from AppConfig, token from TokenStorage, sign-out on a 401.
// Defined by the composition root (app/composition.cpp), which wires the sign-out.
extern const platform::state::Provider<std::shared_ptr<ApiClient>> apiClientProvider;

// The container's automatic retry: request failures only.
platform::state::RetryPolicy requestRetryPolicy();

} // namespace nestara
