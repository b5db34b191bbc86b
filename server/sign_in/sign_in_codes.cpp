#include "server/sign_in/sign_in_codes.h"

namespace nestara::server {

std::optional<std::chrono::seconds> SignInCodes::send(const std::string &phone, const std::string &address) const
{
    const std::string code = newSignInCode();
    if (const auto wait = _store.issueSignInCode(phone, address, _hasher.hash(phone, code), _rules, _clock()))
        return wait;
    // The code stays stored and the send counted even when this fails: a gateway that timed out
    // may still deliver the message, and each attempt may have cost one.
    _sender.send(phone, code);
    return std::nullopt;
}

CodeCheck SignInCodes::check(const std::string &phone, const std::string &code) const
{
    return _store.checkSignInCode(phone, _hasher.hash(phone, code), _rules, _clock());
}

} // namespace nestara::server
