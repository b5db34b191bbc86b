#include "server/api/client_address.h"

#include "server/api/request_reader.h"

#include <boost/asio/ip/address.hpp>

#include <optional>

namespace nestara::server {

namespace {

// The address in its one written form, so that one client is one count however it is spelt.
std::optional<boost::asio::ip::address> parsedAddress(const std::string &text)
{
    boost::system::error_code error;
    const auto address = boost::asio::ip::make_address(text, error);
    if (error)
        return std::nullopt;
    return address;
}

bool isLoopback(const boost::asio::ip::address &address)
{
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, address.to_v6()).is_loopback();
    return address.is_loopback();
}

} // namespace

std::string countedClientAddress(const HttpRequest &request, bool behindLocalProxy)
{
    const std::string &peer = request.clientAddress;
    if (!behindLocalProxy || request.headers.count("X-Forwarded-For") != 1)
        return peer;
    const auto peerAddress = parsedAddress(peer);
    if (!peerAddress || !isLoopback(*peerAddress))
        return peer;
    // The balancer appends the address it saw; earlier entries are the client's own claims.
    const std::string forwarded = request.headers.value("X-Forwarded-For");
    const auto comma = forwarded.rfind(',');
    const auto claimed = parsedAddress(trimmed(comma == std::string::npos ? forwarded : forwarded.substr(comma + 1)));
    return claimed ? claimed->to_string() : peer;
}

} // namespace nestara::server
