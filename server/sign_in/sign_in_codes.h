#pragma once

// Sign-in that proves the phone: a one-time code is sent to the number, and only the right code,
// sent back in time, signs in. The rules and their state are the store's, so every instance on
// the database shares them.

#include "server/sign_in/code_sender.h"
#include "server/sign_in/one_time_code.h"
#include "server/storage/store.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace nestara::server {

class SignInCodes {
public:
    SignInCodes(Store &store, CodeSender &sender, CodeHasher hasher, SignInCodeRules rules,
                std::function<std::int64_t()> clock = systemClockSeconds)
        : _store(store), _sender(sender), _hasher(std::move(hasher)), _rules(rules), _clock(std::move(clock))
    {
    }

    const SignInCodeRules &rules() const { return _rules; }

    // Sends a new code to the number, replacing any earlier one; none when sent, or how long to
    // wait before another may be sent. Throws CodeNotSent when it could not be delivered.
    std::optional<std::chrono::seconds> send(const std::string &phone, const std::string &address) const;
    // Checks what the family typed; anything but the live code is a wrong try.
    CodeCheck check(const std::string &phone, const std::string &code) const;

private:
    Store &_store;
    CodeSender &_sender;
    const CodeHasher _hasher;
    const SignInCodeRules _rules;
    const std::function<std::int64_t()> _clock;
};

} // namespace nestara::server
