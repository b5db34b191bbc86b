/*
 * Appends the status line, the fields and the closing blank line to one string in wire order, and
 * leaves the body itself to the caller. The status alone decides whether a Content-Length is
 * written, while Content-Type also needs a body that is not empty.
 */
#include "server/http/reply_head.h"

#include <boost/beast/http/status.hpp>

#include <array>
#include <charconv>

namespace nestara::server {

namespace {

void appendNumber(std::string &text, std::size_t number)
{
    // 24 characters hold the largest 64-bit number, which has 20 digits, so the conversion cannot
    // run out of room and ptr marks the end of the digits.
    std::array<char, 24> digits{};
    text.append(digits.data(), std::to_chars(digits.begin(), digits.end(), number).ptr);
}

void appendField(std::string &head, std::string_view name, std::string_view value)
{
    head.append(name);
    head.append(": ");
    head.append(value);
    head.append("\r\n");
}

} // namespace

bool statusAllowsBody(int status)
{
    return status >= 200 && status != 204 && status != 304;
}

std::string replyHead(const HttpResponse &response, unsigned version, bool keepAlive)
{
    const auto status = static_cast<unsigned>(response.status);
    std::string head;
    head.reserve(256);
    head.append(version == 10 ? "HTTP/1.0 " : "HTTP/1.1 ");
    appendNumber(head, status);
    head.push_back(' ');
    head.append(boost::beast::http::obsolete_reason(static_cast<boost::beast::http::status>(status)));
    head.append("\r\n");
    // No reply is ever to be read as another type than it says, whoever gets it.
    appendField(head, "X-Content-Type-Options", "nosniff");
    const bool body = statusAllowsBody(response.status);
    if (body && !response.body.empty())
        appendField(head, "Content-Type", response.contentType);
    for (const auto &[name, value] : response.headers)
        appendField(head, name, value);
    // An empty body still gets "Content-Length: 0", which tells a client on a kept connection that
    // the reply is complete.
    if (body) {
        head.append("Content-Length: ");
        appendNumber(head, response.body.size());
        head.append("\r\n");
    }
    if (version == 10 && keepAlive)
        appendField(head, "Connection", "keep-alive");
    else if (version != 10 && !keepAlive)
        appendField(head, "Connection", "close");
    head.append("\r\n");
    return head;
}

} // namespace nestara::server
