#pragma once

#include <chrono>
#include <exception>
#include <functional>

namespace platform::state {

// When and how often a failed asynchronous provider is computed again on its own.
struct RetryPolicy {
    using Delay = std::chrono::milliseconds;

    // Which failures are worth another attempt; the default retries nothing.
    std::function<bool(const std::exception_ptr &)> shouldRetry = [](const std::exception_ptr &) { return false; };
    // Wait before retry number `retryIndex` (0 for the first retry).
    std::function<Delay(int retryIndex)> delay = [](int retryIndex) { return exponentialDelay(retryIndex); };
    int maxRetries = 10;

    // 200 ms, doubling, at most 6.4 s.
    static Delay exponentialDelay(int retryIndex, Delay first = Delay(200), Delay cap = Delay(6400))
    {
        Delay d = first;
        for (int i = 0; i < retryIndex && d < cap; ++i)
            d *= 2;
        return d < cap ? d : cap;
    }
};

} // namespace platform::state
