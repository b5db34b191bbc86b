#include "server/api/sign_in_throttle.h"

namespace nestara::server {

std::optional<std::chrono::seconds> SignInThrottle::admit(const std::string &phone, const std::string &address) const
{
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    return admit(phone, address, now.count());
}

} // namespace nestara::server
