/*
 * Words the sign-in message and masks phone numbers for display.
 */
#include "server/sign_in/code_sender.h"

namespace nestara::server {

std::string signInMessage(const std::string &host, const std::string &code)
{
    return "کد ورود شما به نستارا: " + code + "\nاین کد را به کسی ندهید.\n\n@" + host + " #" + code;
}

// Eleven characters keep six and get five stars; six or fewer become all stars, as the two shown
// ends would cover the whole number.
std::string maskedPhone(const std::string &phone)
{
    constexpr std::size_t kShownFirst = 4;
    constexpr std::size_t kShownLast = 2;
    if (phone.size() <= kShownFirst + kShownLast)
        return std::string(phone.size(), '*');
    return phone.substr(0, kShownFirst) + std::string(phone.size() - kShownFirst - kShownLast, '*') +
           phone.substr(phone.size() - kShownLast);
}

} // namespace nestara::server
