/*
 * Prints a code beside the masked phone number, flushing before it tests the stream so that a
 * failed write throws.
 */
#include "server/sign_in/console_sender.h"

namespace nestara::server {

void ConsoleSender::send(const std::string &phone, const std::string &code)
{
    const std::string line = "sign-in code for " + maskedPhone(phone) + ": " + code + '\n';
    const std::lock_guard lock(_mutex);
    _out << line << std::flush;
    if (!_out)
        throw CodeNotSent("the terminal cannot be written to");
}

} // namespace nestara::server
