#pragma once

// Where a sign-in code goes: a text message through a gateway, or the service's own terminal
// on a developer's machine.

#include <stdexcept>
#include <string>

namespace nestara::server {

// The code could not be delivered. The message is for the log and never holds the code.
class CodeNotSent : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CodeSender {
public:
    virtual ~CodeSender() = default;
    // Throws CodeNotSent.
    virtual void send(const std::string &phone, const std::string &code) = 0;
};

// The text message: Persian, the code in Latin digits, and the last line in the form that lets a
// phone offer the code to the app of `host` by itself.
std::string signInMessage(const std::string &host, const std::string &code);

// 0912*****67: enough for a developer to tell numbers apart on the screen.
std::string maskedPhone(const std::string &phone);

} // namespace nestara::server
