#include "server/api/sign_in_throttle.h"

#include <algorithm>

namespace nestara::server {

namespace {

constexpr std::size_t kSweepEvery = 1024;

} // namespace

std::optional<std::chrono::seconds> SignInThrottle::waitFor(Attempts &attempts, std::size_t limit,
                                                            Clock::time_point now) const
{
    while (!attempts.empty() && now - attempts.front() >= _limits.window)
        attempts.pop_front();
    if (attempts.size() < limit)
        return std::nullopt;
    // Rounded up, so a client that waits exactly this long is let in.
    const auto wait = attempts.front() + _limits.window - now;
    return std::max(std::chrono::seconds(1), std::chrono::ceil<std::chrono::seconds>(wait));
}

std::optional<std::chrono::seconds> SignInThrottle::admit(const std::string &phone, const std::string &address,
                                                          Clock::time_point now)
{
    const std::lock_guard lock(_mutex);
    if (++_attemptsSinceSweep >= kSweepEvery)
        forgetIdle(now);
    Attempts &phoneAttempts = _byPhone[phone];
    Attempts &addressAttempts = _byAddress[address];
    const auto phoneWait = waitFor(phoneAttempts, _limits.perPhone, now);
    const auto addressWait = waitFor(addressAttempts, _limits.perAddress, now);
    if (phoneWait || addressWait)
        return std::max(phoneWait.value_or(std::chrono::seconds(0)), addressWait.value_or(std::chrono::seconds(0)));
    phoneAttempts.push_back(now);
    addressAttempts.push_back(now);
    return std::nullopt;
}

void SignInThrottle::forgetIdle(Clock::time_point now)
{
    _attemptsSinceSweep = 0;
    const auto sweep = [&](std::unordered_map<std::string, Attempts> &attempts) {
        for (auto it = attempts.begin(); it != attempts.end();) {
            if (it->second.empty() || now - it->second.back() >= _limits.window)
                it = attempts.erase(it);
            else
                ++it;
        }
    };
    sweep(_byPhone);
    sweep(_byAddress);
}

} // namespace nestara::server
