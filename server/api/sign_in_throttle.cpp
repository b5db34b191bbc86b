/*
 * Supplies the current Unix time to the admission check for callers that pass none.
 */
#include "server/api/sign_in_throttle.h"

namespace nestara::server {

std::optional<std::chrono::seconds> SignInThrottle::admit(const std::string &phone, const std::string &address) const
{
    return admit(phone, address, systemClockSeconds());
}

} // namespace nestara::server
