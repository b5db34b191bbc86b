/*
 * Tags successful GET and HEAD replies with a hash of their body and answers 304 when the request
 * already names that tag. withConditionalGet() makes the tag, looks for it in the If-None-Match
 * fields through noneMatchNames(), and then either builds a bare 304 or adds the headers to the
 * reply. The list is parsed by shortening a view step by step, so nothing is copied.
 */
#include "server/api/conditional_get.h"

#include "server/api/body_hash.h"

#include <optional>

namespace nestara::server {

namespace {

// The default for a route that sets no Cache-Control: shared caches may not store the reply, and
// the client's own cache must revalidate it before reuse.
constexpr std::string_view kCacheControl = "private, no-cache";

bool isOws(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimmedOws(std::string_view text)
{
    while (!text.empty() && isOws(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isOws(text.back()))
        text.remove_suffix(1);
    return text;
}

// One entity tag at the start of `text`, without its W/ and quotes; consumes it. None when the
// text does not start with a well-formed tag.
std::optional<std::string_view> takeTag(std::string_view &text)
{
    if (text.starts_with("W/"))
        text.remove_prefix(2);
    if (text.empty() || text.front() != '"')
        return std::nullopt;
    const auto close = text.find('"', 1);
    if (close == std::string_view::npos)
        return std::nullopt;
    const std::string_view tag = text.substr(1, close - 1);
    text.remove_prefix(close + 1);
    return tag;
}

std::string_view opaque(std::string_view quotedTag)
{
    // Needs a tag with both quotes, as entityTag() makes it; a shorter text would make the length
    // wrap.
    return quotedTag.substr(1, quotedTag.size() - 2);
}

bool isConditionalMethod(const std::string &method)
{
    return method == "GET" || method == "HEAD";
}

bool requestHoldsTag(const HttpRequest &request, std::string_view tag)
{
    // The field may occur more than once, so the search goes on until one of them matches.
    for (const auto &[name, value] : request.headers) {
        if (equalsIgnoringCase(name, "If-None-Match") && noneMatchNames(value, tag))
            return true;
    }
    return false;
}

// What the route said of keeping its reply (no-store for a family's own), or revalidate each time.
std::string cacheControlOf(const HttpResponse &response)
{
    for (const auto &[name, value] : response.headers) {
        if (equalsIgnoringCase(name, "Cache-Control"))
            return value;
    }
    return std::string(kCacheControl);
}

} // namespace

std::string entityTag(std::string_view body)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::uint64_t hash = bodyHash(body);
    // Eighteen quotes: the loop overwrites positions 1 to 16 and leaves the first and last as the
    // quotes of the tag.
    std::string tag(18, '"');
    // Filled from the right, lowest four bits first, so leading zeros stay: a hash of 0x1A gives
    // fourteen zeros and then "1a".
    for (int i = 16; i >= 1; --i, hash >>= 4)
        tag[static_cast<std::size_t>(i)] = kDigits[hash & 0x0F];
    return tag;
}

bool noneMatchNames(std::string_view fieldValue, std::string_view tag)
{
    if (trimmedOws(fieldValue) == "*")
        return true;
    const std::string_view wanted = opaque(tag);
    std::string_view rest = fieldValue;
    for (;;) {
        // A list may hold empty elements: skip commas and the spaces around them.
        while (!rest.empty() && (rest.front() == ',' || isOws(rest.front())))
            rest.remove_prefix(1);
        if (rest.empty())
            return false;
        const auto listed = takeTag(rest);
        // A malformed element ends the search, but tags before it have already been compared.
        if (!listed)
            return false;
        if (*listed == wanted)
            return true;
        // For W/"a", "b" the first round takes a and leaves the comma, which the next round skips
        // before it takes b. Two tags without a comma between them end the search.
        rest = trimmedOws(rest);
        if (!rest.empty() && rest.front() != ',')
            return false;
    }
}

HttpResponse withConditionalGet(const HttpRequest &request, HttpResponse response)
{
    if (!isConditionalMethod(request.method) || response.status < 200 || response.status > 299)
        return response;
    std::string tag = entityTag(response.body);
    // Read before the route's own field is erased below, so that its choice survives in both the
    // 304 and the full reply.
    std::string cacheControl = cacheControlOf(response);
    if (requestHoldsTag(request, tag)) {
        // Starts from an empty response, so the route's body and its other headers are not sent.
        HttpResponse notModified{304};
        notModified.headers = {{"ETag", std::move(tag)}, {"Cache-Control", std::move(cacheControl)}};
        return notModified;
    }
    std::erase_if(response.headers, [](const auto &field) { return equalsIgnoringCase(field.first, "Cache-Control"); });
    response.headers.emplace_back("ETag", std::move(tag));
    response.headers.emplace_back("Cache-Control", std::move(cacheControl));
    return response;
}

} // namespace nestara::server
