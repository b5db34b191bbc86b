#pragma once

// Limits sign-ins per phone number from one client address, and per address, over a sliding
// window. Sign-in needs only a phone number, so without a limit anyone could sign in as every
// family in turn; counting a phone per address means a stranger's attempts elsewhere never lock
// a family out of its own computer. The attempts live in the database, so every instance shares
// them and a restart forgets none.

#include "server/storage/store.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace nestara::server {

struct SignInLimits {
    SignInQuota quota;
    // Behind a balancer on this machine every connection comes from loopback: count the address the
    // balancer puts last in X-Forwarded-For instead.
    bool behindLocalProxy = false;
};

class SignInThrottle {
public:
    SignInThrottle(Store &store, SignInLimits limits) : _store(store), _limits(limits) {}

    const SignInLimits &limits() const { return _limits; }

    // Counts the attempt and returns none when it may go ahead, or how long to wait (429).
    // `now` is in Unix seconds.
    std::optional<std::chrono::seconds> admit(const std::string &phone, const std::string &address,
                                              std::int64_t now) const
    {
        return _store.admitSignIn(phone, address, _limits.quota, now);
    }
    std::optional<std::chrono::seconds> admit(const std::string &phone, const std::string &address) const;

private:
    Store &_store;
    const SignInLimits _limits;
};

} // namespace nestara::server
