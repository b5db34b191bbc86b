#pragma once

// Limits sign-ins per phone number and per client address over a sliding window. Sign-in needs only
// a phone number, so without a limit anyone could sign in as every family in turn.

#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace nestara::server {

struct SignInLimits {
    std::size_t perPhone = 10;
    std::size_t perAddress = 100;
    std::chrono::seconds window = std::chrono::minutes(15);
    // Behind a balancer on this machine every connection comes from loopback: count the address the
    // balancer puts last in X-Forwarded-For instead.
    bool behindLocalProxy = false;
};

class SignInThrottle {
public:
    using Clock = std::chrono::steady_clock;

    explicit SignInThrottle(SignInLimits limits) : _limits(limits) {}

    const SignInLimits &limits() const { return _limits; }

    // Counts the attempt and returns none when it may go ahead, or how long to wait. A refused
    // attempt is not counted, so waiting the time given is always enough.
    std::optional<std::chrono::seconds> admit(const std::string &phone, const std::string &address,
                                              Clock::time_point now = Clock::now());

private:
    using Attempts = std::deque<Clock::time_point>;

    std::optional<std::chrono::seconds> waitFor(Attempts &attempts, std::size_t limit, Clock::time_point now) const;
    void forgetIdle(Clock::time_point now);

    const SignInLimits _limits;
    std::mutex _mutex;
    std::unordered_map<std::string, Attempts> _byPhone;
    std::unordered_map<std::string, Attempts> _byAddress;
    std::size_t _attemptsSinceSweep = 0;
};

} // namespace nestara::server
