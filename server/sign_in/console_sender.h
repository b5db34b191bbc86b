#pragma once

#include "server/sign_in/code_sender.h"

#include <mutex>
#include <ostream>

namespace nestara::server {

// Prints each code on the terminal the service runs in (standard output, apart from the request
// log), for development on one machine where no text message can be sent.
class ConsoleSender final : public CodeSender {
public:
    explicit ConsoleSender(std::ostream &out) : _out(out) {}

    void send(const std::string &phone, const std::string &code) override;

private:
    std::ostream &_out;
    std::mutex _mutex; // whole lines from concurrent requests
};

} // namespace nestara::server
